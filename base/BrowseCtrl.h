#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A path field with a button that opens a folder or file chooser. The pages put stored target
// directories and program paths into it with SetPathChecked and hear of every change of the
// path text through PathChanged.
class CBrowseCtrl : public QWidget
{
    Q_OBJECT

public:
    enum class EBrowseKind
    {
        Folder,
        File
    };
    // Longest path the control takes; a longer stored path is refused.
    static constexpr int kMaxPathLength = 1023;

    explicit CBrowseCtrl(QWidget* pParent = nullptr);

    // Puts the path into the field and keeps a copy. An empty path changes nothing; a path
    // longer than kMaxPathLength is refused with a warning and the previous path stays.
    // false when the path was not taken.
    bool SetPathChecked(const QString& strPath);
    // The path as the field shows it now.
    QString GetPathName() const;
    // The path last taken by SetPathChecked or the chooser.
    QString StoredPath() const { return m_strPath; }

    void SetBrowseKind(EBrowseKind eKind) { m_eKind = eKind; }
    // Qt file-dialog filter, such as "Programs (*.sh *.bin)".
    void SetFilter(const QString& strFilter) { m_strFilter = strFilter; }
    void SetDialogTitle(const QString& strTitle) { m_strTitle = strTitle; }
    void SetButtonToolTip(const QString& strToolTip);
    QLineEdit* Edit() const { return m_pEdit; }
    QToolButton* BrowseButton() const { return m_pButton; }

signals:
    void PathChanged(const QString& strPath);

private:
    void OnBrowse();

    QLineEdit* m_pEdit = nullptr;
    QToolButton* m_pButton = nullptr;
    QString m_strPath;
    EBrowseKind m_eKind = EBrowseKind::Folder;
    QString m_strFilter;
    QString m_strTitle;
};

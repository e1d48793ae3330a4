#pragma once

#include "output/DocumentationSettings.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the documentation page needs of the main window: the stored settings, the language and the
// user's locale, the documents folder, the number of monitors and the measure page's text refresh.
class IDocumentationHost
{
public:
    virtual ~IDocumentationHost() = default;

    // The stored record as it is (any length), nothing when there is none.
    virtual std::optional<QByteArray> StoredDocumentationRecord() = 0;
    virtual bool StoredDocumentationText(const char* pszName, QString& strValue) = 0;
    virtual bool IsSameAppVersion() = 0;
    virtual int DocumentationLanguageOffset() = 0;
    virtual CDocumentationSettings::SLocaleOptions LocaleOptions() = 0;
    virtual QString DocumentsDirectory() = 0;
    virtual int MonitorCount() = 0;
    // The measure-and-diagram page renews its texts when it is shown next.
    virtual void MarkMeasurePageTextsOutdated() = 0;
    // Shows the save notice; its answer is whether it is shown again, nothing when the user closed
    // it without "Next".
    virtual std::optional<bool> AskSaveNotice() = 0;
};

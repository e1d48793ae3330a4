#include "base/PortErrorText.h"

#include "ports/DevicePermission.h"
#include "ports/PortDefs.h"
#include "base/LangStrings.h"

QString FormatPortErrorText(int iStringId, const std::string& strDeviceNode)
{
    if (iStringId != IDS_PORT_NO_PERMISSION)
    {
        return LoadResourceString(iStringId);
    }
    // A node whose group cannot be read names "?" as its group.
    const std::string strOwner = DeviceGroupName(strDeviceNode);
    const QString strGroup = strOwner.empty() ? QStringLiteral("?") : QString::fromStdString(strOwner);
    // The node and the group are outside text: they are put in, never read as a format.
    QString strText = LoadLangString(iStringId);
    const qsizetype iNode = strText.indexOf(QStringLiteral("%s"));
    if (iNode >= 0)
    {
        const QString strNode = QString::fromStdString(strDeviceNode);
        strText.replace(iNode, 2, strNode);
        const qsizetype iGroup = strText.indexOf(QStringLiteral("%s"), iNode + strNode.size());
        if (iGroup >= 0)
        {
            strText.replace(iGroup, 2, strGroup);
        }
    }
    return strText;
}

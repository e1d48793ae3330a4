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
    std::string strGroup = DeviceGroupName(strDeviceNode);
    if (strGroup.empty())
    {
        strGroup = "?";
    }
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
            strText.replace(iGroup, 2, QString::fromStdString(strGroup));
        }
    }
    return strText;
}

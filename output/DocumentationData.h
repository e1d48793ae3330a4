#pragma once

#include "output/DocumentationSettings.h"
#include "output/OutputFileNames.h"

#include <QString>

#include <cstdint>

// What the documentation page keeps for the output writers: the settings, the file names of the
// current measurement, its start and stop times and the last information header and stop block.
struct SDocumentationData
{
    CDocumentationSettings settings;
    COutputFileNames names;
    int64_t tMeasureStart = 0;
    int64_t tMeasureStop = 0;
    QString strLastInfoHeader;
    QString strLastStopBlock;
};

#pragma once

#include <memory>

#include "display/AFormDiagram.h"

class CMainFrame;

// The diagram form's host over the main window.
std::unique_ptr<IDiagramFormHost> MakeFrameDiagramHost(CMainFrame& frame);

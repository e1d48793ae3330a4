#pragma once

// The program's document: it holds nothing; the measured data live with the main window.
class CTq7Doc
{
public:
    bool OnNewDocument() { return true; }
};

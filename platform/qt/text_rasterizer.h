// Text drawn on the emulated display in a real font of the desktop: anti-aliased in
// greys, then each pixel taken to the nearest of the display's fixed greys, inside the
// text's clipping rectangle. Installed while the application runs.
#pragma once

#include "platform/core/display_driver.h"

class QFont;

class QtTextRasterizer : public TextRasterizer {
  public:
    void Measure(const std::string& text, int fontHeight, BYTE pitchAndFamily, int* width,
                 int* height) override;
    void Draw(EmulatedSurface& surface, const DrawnText& text) override;
};

// The desktop's face for a font request: the family from the pitch-and-family byte
// (roman: serif; otherwise sans-serif; fixed pitch: monospace), at the height asked for
// (positive: the character cell, negative: the character itself, 0: 16 pixels).
QFont FontForRequest(int fontHeight, BYTE pitchAndFamily);

void InstallTextRasterizer();
void RemoveTextRasterizer();

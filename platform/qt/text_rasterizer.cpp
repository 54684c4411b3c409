#include "platform/qt/text_rasterizer.h"

#include "platform/gdi.h"
#include "platform/qt/ansi_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A font request's pitch (low two bits) and family (high four bits).
constexpr BYTE kPitchMask = 0x03;
constexpr BYTE kFamilyMask = 0xF0;
constexpr BYTE FIXED_PITCH = 0x01;
constexpr BYTE FF_MODERN = 0x30;
// The height of the font that a request of height 0 (the default) gets, in pixels.
constexpr int kDefaultFontPixels = 16;

QtTextRasterizer rasterizer;

int GreyOf(COLORREF colour) {
    return (GetRValue(colour) + GetGValue(colour) + GetBValue(colour)) / 3;
}

} // namespace

QFont FontForRequest(int fontHeight, BYTE pitchAndFamily) {
    QFont font;
    BYTE family = pitchAndFamily & kFamilyMask;
    if ((pitchAndFamily & kPitchMask) == FIXED_PITCH || family == FF_MODERN) {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
    } else if (family == FF_ROMAN) {
        font.setFamily(QStringLiteral("serif"));
        font.setStyleHint(QFont::Serif);
    } else {
        font.setFamily(QStringLiteral("sans-serif"));
        font.setStyleHint(QFont::SansSerif);
    }
    font.setStyleStrategy(QFont::PreferAntialias);
    if (fontHeight < 0) {
        font.setPixelSize(-fontHeight);
    } else if (fontHeight == 0) {
        font.setPixelSize(kDefaultFontPixels);
    } else {
        // The height asks for the whole cell: scale the size so that the face's line
        // height comes out at it.
        font.setPixelSize(fontHeight);
        int cell = QFontMetrics(font).height();
        if (cell > 0 && cell != fontHeight) {
            font.setPixelSize(
                std::max(1, int(std::lround(double(fontHeight) * fontHeight / cell))));
        }
    }
    return font;
}

void QtTextRasterizer::Measure(const std::string& text, int fontHeight, BYTE pitchAndFamily,
                               int* width, int* height) {
    QFontMetrics metrics(FontForRequest(fontHeight, pitchAndFamily));
    *width = metrics.horizontalAdvance(FromAnsi(text));
    *height = metrics.height();
}

void QtTextRasterizer::Draw(EmulatedSurface& surface, const DrawnText& text) {
    QFont font = FontForRequest(text.fontHeight, text.pitchAndFamily);
    QFontMetrics metrics(font);
    QString string = FromAnsi(text.text);
    // The text's cells, opaque in the back colour, as the display draws text; only the
    // part inside the clipping rectangle and the surface is touched.
    QRect cells(text.x, text.y, metrics.horizontalAdvance(string), metrics.height());
    QRect area = cells
                     .intersected(QRect(QPoint(text.clip.left, text.clip.top),
                                        QPoint(text.clip.right - 1, text.clip.bottom - 1)))
                     .intersected(QRect(0, 0, surface.Width(), surface.Height()));
    if (area.isEmpty()) {
        return;
    }
    QImage image(area.size(), QImage::Format_Grayscale8);
    int back = GreyOf(text.backColour);
    int fore = GreyOf(text.textColour);
    image.fill(QColor(back, back, back));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(QColor(fore, fore, fore));
        painter.drawText(QPointF(text.x - area.left(), text.y - area.top() + metrics.ascent()),
                         string);
    }
    // Anti-aliasing lands on the fixed greys: each level on the nearest of them.
    uint8_t codes[256];
    for (int v = 0; v < 256; ++v) {
        codes[v] = EmulatedDisplay::NearestFixedCode(RGB(BYTE(v), BYTE(v), BYTE(v)));
    }
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            surface.SetCode(area.left() + x, area.top() + y, codes[row[x]]);
        }
    }
}

void InstallTextRasterizer() {
    EmulatedDisplay::SetRasterizer(&rasterizer);
}
void RemoveTextRasterizer() {
    EmulatedDisplay::SetRasterizer(nullptr);
}

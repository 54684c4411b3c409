// Icons: the desktop's own, drawn by the style, and the program's icon resource.

#include "platform/qt/qt_platform.h"
#include "platform/resource_tables.h"
#include "platform/window.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>

namespace {

// Handles made here are tagged numbers, not pointers: the program's icon is 0x10000 | 100 =
// 0x10064, a bit above any 16-bit id, so it stays apart from the bare ids used for the desktop's
// icons.
constexpr uintptr_t kResourceIcon = 0x10000;
// The program's one icon among its resources.
constexpr int kProgramIcon = 100;
// The desktop's icons at the size that message boxes show them.
constexpr int kSystemIconSize = 32;

struct SystemIconRow {
    int id;
    QStyle::StandardPixmap pixmap;
};

// Both LoadIcon and IconPixmap search this table, so a new row is enough to make an icon loadable
// and drawable.
constexpr SystemIconRow kSystemIcons[] = {
    {IDI_APPLICATION, QStyle::SP_DesktopIcon},
    {IDI_HAND, QStyle::SP_MessageBoxCritical},
    {IDI_QUESTION, QStyle::SP_MessageBoxQuestion},
    {IDI_EXCLAMATION, QStyle::SP_MessageBoxWarning},
    {IDI_ASTERISK, QStyle::SP_MessageBoxInformation},
};

// The resource must hold `height` rows of at least `width` characters, and the palette an entry
// for every index they give.
QImage ResourceImage(const IconResource& icon, const uint32_t* palette) {
    QImage image(icon.width, icon.height, QImage::Format_ARGB32);
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            int index = IconDigitIndex(icon.rows[y][x]);
            // A negative index has no palette entry; 0 is a fully transparent pixel in ARGB32.
            image.setPixel(x, y, index < 0 ? 0u : palette[index]);
        }
    }
    return image;
}

} // namespace

HICON LoadIcon(HINSTANCE instance, int icon) {
    if (instance == nullptr) {
        for (const SystemIconRow& row : kSystemIcons) {
            if (row.id == icon) {
                // The id itself is the handle: nothing is allocated, so nothing needs freeing.
                return reinterpret_cast<HICON>(uintptr_t(icon));
            }
        }
        return nullptr;
    }
    return icon == kProgramIcon ? reinterpret_cast<HICON>(kResourceIcon | kProgramIcon) : nullptr;
}

QPixmap ProgramIconPixmap() {
    return IconPixmap(reinterpret_cast<HICON>(kResourceIcon | kProgramIcon));
}

QPixmap IconPixmap(HICON icon) {
    // QPixmap and the style both need the application object, so this precedes either branch.
    EnsureApplication();
    auto value = reinterpret_cast<uintptr_t>(icon);
    if (value == (kResourceIcon | kProgramIcon)) {
        const ProgramResourceTables& tables = ProgramResources();
        if (tables.icon == nullptr || tables.iconPalette == nullptr)
            return {};
        return QPixmap::fromImage(ResourceImage(*tables.icon, tables.iconPalette));
    }
    for (const SystemIconRow& row : kSystemIcons) {
        if (uintptr_t(row.id) == value) {
            return QApplication::style()
                ->standardIcon(row.pixmap)
                .pixmap(kSystemIconSize, kSystemIconSize);
        }
    }
    // An unknown handle gives a null pixmap, as absent resource tables do.
    return {};
}

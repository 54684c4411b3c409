/*
 * Holds the program's help as constant data, one row per topic: a context number, a short id,
 * keywords separated by semicolons, a title and an HTML body. The contents row links to the other
 * four through their ids, so the reader's path runs from the index to each subject. No function
 * here works on the text; ResourceTables() hands the table and its count to the platform together.
 * Several sentences describe behaviour coded elsewhere, such as the space bar and the 15-second
 * limit of the password prompt in saver_window.cpp, so a change of that behaviour has to be
 * carried into these texts by hand.
 */
#include "resources/help_text.h"

// The contents row stays first, since the index topic is shown from that place. Four rows share
// context number 0, so 0 cannot tell topics apart; only the password row has its own, 9000. An id
// and the href that names it, such as speed and #speed, must change together. Adjacent literals
// are joined with nothing between them, so a piece that ends between two words needs its trailing
// space, and a stray comma would end the field early. The wrapped band in the palette text is
// worked in hundredths: -150 + 65536 = 65386, shown as 653.86.
const HelpTopic kHelpTopics[] = {
    {0, "contents", "Contents;Index", "Plimora Help",
     "<p>Plimora fills the screen with a tiled pattern of coloured spirals. The pattern is "
     "drawn a few hundred pixels at a time while the colours of its palette rotate, so the "
     "spirals flow as they grow and keep flowing once the picture is complete.</p>"
     "<p>While the saver runs, the <b>space bar</b> reverses the flow of the colours. Any "
     "other key, a mouse click or a mouse movement of more than a few pixels ends it; when "
     "password protection is on, the saver asks for the password first.</p>"
     "<p>Topics:</p><ul>"
     "<li><a href=\"#pattern\">The pattern settings</a></li>"
     "<li><a href=\"#palette\">The palette</a></li>"
     "<li><a href=\"#speed\">The spinning rate and its speed limit</a></li>"
     "<li><a href=\"#password\">Password protection</a></li>"
     "</ul>"
     "<p>Every dialog works from the keyboard: Tab moves through the fields in order, Alt "
     "and an underlined letter jumps to a field or presses a button, Enter confirms and "
     "Escape cancels. The Palette and Spinning Rate dialogs write their settings as soon "
     "as you press their OK.</p>"
     "<p>If the configuration dialog warns <i>Invalid Screen Mode</i>, the display has no "
     "colour palette: the settings can still be changed, but the saver shows a one-line "
     "notice instead of the pattern.</p>"},
    {0, "pattern", "Pattern;Configuration;Swirls;Swirliness;Segmentation;Randomize",
     "The pattern settings",
     "<p><b>Configuration.</b> The screen is divided into tiles that all show the same "
     "picture. <i>All Clockwise</i> repeats the tile unchanged, so every spiral turns the same "
     "way. <i>Symmetric</i> mirrors every second tile, so neighbouring tiles are mirror "
     "images across their common edge. <i>In and Out</i> mirrors like Symmetric and also "
     "reverses the colours of the once-mirrored tiles, so that their colours flow the "
     "opposite way to their neighbours'.</p>"
     "<p><b>Number of Swirls.</b> <i>Horizontal</i> and <i>Vertical</i> are the number of "
     "tiles across and down the screen. More tiles make smaller spirals that are finished "
     "sooner. A count of 0 or less draws no pattern at all (the colours still turn on what "
     "was drawn), and more tiles than half the screen's pixels leave nothing to draw.</p>"
     "<p><b>Swirl Characteristics.</b> <i>Swirliness</i> is how tightly the arms wind: the "
     "number of colours added per pixel of distance from the tile's centre. A negative "
     "value winds them the same way with the colour order reversed. <i>Swirl Spikes</i> is "
     "the number of spiral arms; a whole number joins the colours without a seam, a "
     "fractional one leaves a seam to the left of each centre. <i>Using Perspective</i> "
     "grows the distance term with the square root of the distance, which makes the centre "
     "look deep.</p>"
     "<p><b>Segmentation.</b> <i>Splits per Circle</i> cuts each tile into that many "
     "concentric rings (0 means no rings). <i>Split In/Out</i> reverses the colour order on "
     "every second ring; <i>Split Left/Right</i> mirrors every second ring top to bottom.</p>"
     "<p><b>Randomize.</b> Every start of the saver draws a new set of pattern settings; "
     "the drawn values are saved when the saver ends, so the dialog shows the last "
     "run's pattern.</p>"},
    {0, "palette", "Palette;Colors;Colours;Bands", "The palette",
     "<p>The colours of the pattern come from a palette of up to 236 entries that rotates by "
     "one entry at every drawing step. Each of red, green and blue walks from entry to "
     "entry between its <b>Lowest</b> and <b>Highest</b> level (0 to 255), turning back "
     "at the bounds.</p>"
     "<p><b>Bands</b> is how many times the channel sweeps up and back across its range "
     "over the whole palette: 1 gives one smooth band, 2 two bands, 0.5 half a band, and 0 "
     "keeps the channel at one level. Bands are kept to hundredths, from 0 to 655.35; "
     "a negative band, or one of 655.36 or more, wraps around within that range "
     "(-1.5 comes back as 653.86).</p>"
     "<p>Narrow ranges give soft, pastel pictures; a channel fixed at 0 (Lowest 0, Highest "
     "1) takes that colour out of the picture. When you press OK, each lowest level is "
     "kept within 0 to 254 and each highest level at least one above its lowest.</p>"
     "<p>The saver needs a display with a palette of at least 32 entries; otherwise it shows "
     "a one-line notice instead of the pattern.</p>"},
    {0, "speed", "Speed Limit;Spinning Rate;Speed;Cycles;Interval",
     "The spinning rate and its speed limit",
     "<p>The saver draws in groups: every <b>Update Interval</b> milliseconds it runs "
     "<b>Cycles per Interval</b> drawing steps. Each step turns the palette by one entry "
     "and draws about 500 pixels of the picture, so more cycles or a shorter interval make "
     "the picture grow and flow faster.</p>"
     "<p>The <b>Speed Limit</b> shown below the fields is the most steps per second that the "
     "settings ask for: 1000 &times; cycles &divide; interval. A slow computer may not reach "
     "it. Cycles are kept within 1 to 1000 and the interval within 5 to 1000 "
     "milliseconds.</p>"},
    {9000, "password", "Password;Change Password;Protection", "Password protection",
     "<p>When <b>Password Protected</b> is checked in the configuration dialog, the saver "
     "asks for the screen-saver password before it ends. A wrong password, Cancel, or no "
     "answer within 15 seconds lets the saver go on.</p>"
     "<p>The password is shared by all screen savers of this computer and is stored "
     "scrambled, never as typed. Letter case does not matter: <i>abc</i> and <i>ABC</i> "
     "are the same password. It has at most 20 characters.</p>"
     "<p><b>Set Password...</b> opens the Change Password dialog. Type the old password "
     "first if one is set; then type the new password twice. Leaving both new fields empty "
     "removes the password.</p>"},
};

// The division is done here because only this file sees the array's bound; the header declares
// kHelpTopics without one, and sizeof would not compile on that. With the present five rows it
// gives 5, and a new row is counted without further edits. The value is a compile-time constant,
// so it is ready before any code runs, whatever the order in which files are initialised. The
// header's extern declaration, included above, is what gives this const external linkage and lets
// resource_tables.cpp read it.
const int kHelpTopicCount = sizeof(kHelpTopics) / sizeof(kHelpTopics[0]);

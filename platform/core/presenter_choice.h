// Which presenter puts the surfaces on the screen: PLIMORA_PRESENTER=gpu, cpu or auto,
// read by the layer alone. auto (the default) takes the graphics processor where a
// hardware-accelerated context exists: on a software renderer the shader's look-up
// costs the processor more than converting the frame itself. Internal to the platform
// layer.
#pragma once

#include <string>

enum class PresenterSetting { Auto, Cpu, Gpu };
enum class PresenterKind { Cpu, Gpu };

// The setting a text names ("gpu", "cpu", "auto"; none is auto). Any other text is auto
// too, with the note for standard error in `note`.
PresenterSetting PresenterSettingFromText(const char* text, std::string* note);
// The setting of the environment, read once; its note, if any, said once on standard error.
PresenterSetting PresenterSettingOfEnvironment();

// What the setting takes, given whether a context could be made and whether its renderer
// is a software one. A forced gpu without a context falls back to the processor, with
// the note for standard error in `note`.
PresenterKind ChoosePresenter(PresenterSetting setting, bool contextMade, bool softwareRenderer,
                              std::string* note);

const char* PresenterName(PresenterKind kind); // "gpu" or "cpu"

// What an X window's visual is, as the display describes it: its class (numbered as the
// X protocol numbers them), its depth, the bits of a pixel in an image of that depth and
// the entries of a colour table of the visual.
enum class VisualClass {
    StaticGrey,
    GreyScale,
    StaticColour,
    PseudoColour,
    TrueColour,
    DirectColour
};
struct VisualFacts {
    VisualClass visualClass = VisualClass::TrueColour;
    int depth = 0;
    int bitsPerPixel = 0;
    int colourEntries = 0;
};

// How frames reach a window of a visual:
//   Pixels     32-bit pixels of the visual's layout, converted through the colours
//              (TrueColor, 32 bits a pixel);
//   Codes      the surface's codes themselves, 8 bits a pixel, through a writable colour
//              table of at least 256 entries whose entry k holds the colour of code k
//              (PseudoColor of depth 8): the emulated display's palette is the hardware's;
//   Refused    any other, with the reason in `why` (a visual of depth D and B bits per
//              pixel ...).
enum class FrameForm { Refused, Pixels, Codes };
FrameForm FrameFormOfVisual(const VisualFacts& visual, std::string* why);

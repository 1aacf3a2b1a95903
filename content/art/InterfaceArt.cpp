#include "content/art/InterfaceArt.h"

#include <vector>

#include "content/art/InterfaceArtDraw.h"
#include "engine/Resources.h"

namespace vorn::art {
namespace {

using namespace interface_draw;

struct Entry {
    // Also the string Paths hands out, so it must outlive the table; the literals in ENTRIES do.
    const char* path;
    std::shared_ptr<Sprite> (*make)();
};

const Entry ENTRIES[] = {
    {InterfaceArt::LOGO, Logo},
    {InterfaceArt::MENU_BACKGROUND,
     [] {
         // The vanishing point sits right of the middle, with a skyline and a dusk sun.
         return Backdrop(960, 540, {0.66f, 0.40f, true, false, 11u}, "MenuBackground");
     }},
    {InterfaceArt::LOADING_BACKGROUND,
     [] {
         // Centred road at night, without a skyline, so the seed only places the floating lights.
         return Backdrop(960, 540, {0.5f, 0.36f, false, true, 23u}, "LoadingBackground");
     }},
    {InterfaceArt::LEVEL_DAY, [] { return Town(false, "TownDay"); }},
    {InterfaceArt::LEVEL_NIGHT, [] { return Town(true, "TownNight"); }},
    {InterfaceArt::BUTTON, Button},
    {InterfaceArt::BUTTON_OUTLINE, ButtonOutline},
    {InterfaceArt::BUTTON_SHADOW, ButtonShadow},
    {InterfaceArt::PANEL, Panel},
    {InterfaceArt::PILL, Pill},
    {InterfaceArt::CIRCLE, CircleShape},
    {InterfaceArt::FOCUS_RING, FocusRing},
    {InterfaceArt::FADE_RIGHT, FadeRight},
    {InterfaceArt::FOCUS_RING_ROUND, FocusRingRound},
    {InterfaceArt::GLOW, Glow},
    {InterfaceArt::GRADIENT, Gradient},
    {InterfaceArt::ICON_PLAY, [] { return Icon("Play", Play); }},
    {InterfaceArt::ICON_FREE_RIDE, [] { return Icon("FreeRide", SteeringWheel); }},
    {InterfaceArt::ICON_GARAGE, [] { return Icon("Garage", Garage); }},
    {InterfaceArt::ICON_EXIT, [] { return Icon("Exit", Power); }},
    {InterfaceArt::ICON_RATE, [] { return Icon("Rate", Star); }},
    {InterfaceArt::ICON_MORE, [] { return Icon("More", Tiles); }},
    {InterfaceArt::ICON_SOCIAL_A, [] { return Icon("SocialA", Bubble); }},
    {InterfaceArt::ICON_SOCIAL_B, [] { return Icon("SocialB", Video); }},
    {InterfaceArt::ICON_LOCK, [] { return Icon("Lock", Lock); }},
    {InterfaceArt::ICON_BACK, [] { return Icon("Back", Back); }},
    {InterfaceArt::ICON_CLOSE, [] { return Icon("Close", Close); }},
    {InterfaceArt::ICON_CHECK, [] { return Icon("Check", Check); }},
    {InterfaceArt::ICON_SETTINGS, [] { return Icon("Settings", Gear); }},
    {InterfaceArt::ICON_COIN, [] { return Icon("Coin", Coin); }},
    {InterfaceArt::ICON_FUEL, [] { return Icon("Fuel", Fuel); }},
    {InterfaceArt::ICON_TROPHY, [] { return Icon("Trophy", Trophy); }},
    {InterfaceArt::ICON_CAR, [] { return Icon("Car", CarSide); }},
    {InterfaceArt::ICON_FLAG, [] { return Icon("Flag", Flag); }},
    {InterfaceArt::ICON_SOUND, [] { return Icon("Sound", Sound); }},
    {InterfaceArt::ICON_SOUND_OFF, [] { return Icon("SoundOff", SoundOff); }},
};

}  // namespace

void InterfaceArt::Register() {
    // Passes the maker without calling it here, so registering the table draws nothing by itself.
    for (const Entry& e : ENTRIES) Resources::RegisterFactory<Sprite>(e.path, e.make);
}

const char* const* InterfaceArt::Paths(int& count) {
    // Filled on the first call and kept for the rest of the program, so the returned pointer stays
    // valid and the caller must not free it. The order is that of ENTRIES.
    static std::vector<const char*> paths = [] {
        std::vector<const char*> v;
        for (const Entry& e : ENTRIES) v.push_back(e.path);
        return v;
    }();
    count = int(paths.size());
    return paths.data();
}

}  // namespace vorn::art

/*
 * Builds the level selection: rows of switches for game, handling and starting point above two
 * level cards. Switching a choice on sends its argument to the SelectLevelController by operation
 * name, while a press on a card goes to the Level component on that card. The rows start from the
 * stored choices, which are read before the rows are built. The controller also receives handles
 * to the panel, the heading, and the start row and night card as its single-player items, so those
 * nodes must exist before they are handed over.
 */
#include <string>
#include <vector>

#include "app/SceneKit.h"
#include "app/Scenes.h"
#include "content/art/InterfaceArt.h"
#include "core/Constants.h"
#include "core/GameType.h"
#include "core/Level.h"
#include "core/LockScreenController.h"
#include "core/SceneLoader.h"
#include "core/SceneTransaction.h"
#include "core/SelectLevelController.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "monetisation/AdsShower.h"
#include "platform/vehicle/VehicleHandling.h"
#include "ui/LoadSceneOnBack.h"
#include "ui/PressPulse.h"

namespace vorn {

using art::InterfaceArt;

namespace {

struct Choice {
    const char* name;  // node name
    const char* label;
    // std::any is read back by exact type, so the value must be stored as the type the operation
    // expects: the rows below wrap names in std::string and indices in int32_t. A bare literal
    // would be held as a character pointer instead.
    std::any argument;  // what the controller's operation receives
    bool on;
};

// A labelled row of switches of which exactly one is on; switching one on calls `operation`
// on the controller with that switch's argument.
Node* ChoiceRow(Node* parent, const char* name, const char* title, float y, Node* controller,
                const char* operation, const std::vector<Choice>& choices) {
    Node* row = kit::MakeRect(parent, name, Vec2(0.5f, 1.f), Vec2(0.f, y), Vec2(1120.f, 64.f));
    Text* heading = kit::MakeText(row, "Title", title, Vec2(0.f, 0.5f), Vec2(100.f, 0.f),
                                  Vec2(200.f, 64.f), 22, kit::kMuted);
    heading->alignment = TextAnchor::MiddleLeft;
    auto* group = row->AddComponent<ToggleGroup>();
    // Left edges fall at 230, 444, 658 and 872, so four switches end at 1072 within the row's
    // 1120. A fifth would run to 1286, and needs narrower switches or a wider row.
    const float width = 200.f, gap = 14.f;
    float x = 230.f;  // left edges: the switches' pivots sit at their left
    for (const Choice& c : choices) {
        Node* n = kit::MakeRect(row, c.name, Vec2(0.f, 0.5f), Vec2(x, 0.f), Vec2(width, 56.f));
        Image* bg = n->AddComponent<Image>();
        bg->sprite = kit::Art(InterfaceArt::PILL);
        bg->type = ImageType::Sliced;
        bg->border = InterfaceArt::PILL_BORDER;
        bg->pixelsPerUnitMultiplier = 2.f;
        bg->color = kit::kRaised;
        Node* onNode = kit::MakeFill(n, "On");
        Image* on = onNode->AddComponent<Image>();
        on->sprite = bg->sprite;
        on->type = ImageType::Sliced;
        on->border = InterfaceArt::PILL_BORDER;
        on->pixelsPerUnitMultiplier = 2.f;
        on->color = kit::kAccent;
        // The accent fill covers the whole switch, so it stays out of hit testing and leaves
        // presses to the background below it.
        on->raycastTarget = false;
        Text* label =
            kit::MakeText(n, "Label", c.label, Vec2(0.5f), Vec2(0.f), Vec2(width - 20.f, 56.f), 21);
        label->fontStyle = FontStyle::Bold;
        label->resizeTextForBestFit = true;
        label->horizontalOverflow = HorizontalWrapMode::Overflow;
        auto* t = n->AddComponent<Toggle>();
        // Set before the listener is attached, so building a row sends the controller nothing; it
        // hears of a choice when a switch is changed later.
        t->isOn = c.on;
        t->graphic = Handle<Graphic>(on);
        t->targetGraphic = Handle<Graphic>(bg);
        t->group = Handle<ToggleGroup>(group);
        // A change also reports the switch that goes off, hence the test of isOn: going from "Free
        // ride" to "Race" sends one message, for Race. The operation name and argument are copied
        // because the listener outlives this call and the caller's vector.
        t->onValueChanged.AddListener([target = Handle<Node>(controller),
                                       op = std::string(operation), arg = c.argument](bool isOn) {
            if (Node* ctrl = target.Get(); ctrl && isOn) ctrl->SendMessage(op, arg);
        });
        x += width + gap;
    }
    return row;
}

// Builds one card: picture and title, a lock layer over them, and the Level component that decides
// between the two. `name` becomes both the node's name and the level's name, so `openedBy` on
// another card must match it exactly. `openedByTitle` is just the wording the player sees; without
// it the lock gets no hint and no button of its own.
Node* LevelCard(Node* parent, const char* name, const char* title, const char* picture,
                Vec2 position, bool locked, const char* openedBy,
                const char* openedByTitle = nullptr) {
    const Vec2 size(420.f, 270.f);
    Node* n = kit::MakeRect(parent, name, Vec2(0.5f, 0.f), position, size);
    Image* frame = n->AddComponent<Image>();
    frame->sprite = kit::Art(InterfaceArt::BUTTON);
    frame->type = ImageType::Sliced;
    frame->border = InterfaceArt::BUTTON_BORDER;
    frame->pixelsPerUnitMultiplier = 2.f;
    frame->color = kit::kRaised;
    Image* thumb = kit::MakeImage(n, "Picture", Vec2(0.5f, 1.f), Vec2(0.f, -12.f),
                                  Vec2(396.f, 180.f), Color::White());
    thumb->sprite = kit::Art(picture);
    thumb->raycastTarget = false;
    Text* label =
        kit::MakeText(n, "Title", title, Vec2(0.5f, 0.f), Vec2(0.f, 18.f), Vec2(380.f, 44.f), 26);
    label->fontStyle = FontStyle::Bold;
    // Shown by Level while the level is locked.
    Node* lock = kit::MakeFill(n, Level::LOCK_NODE_NAME);
    // Opaque while locked: the card says how it opens and answers a press with a pulse.
    auto* dim = lock->AddComponent<Image>();
    dim->sprite = kit::Art(InterfaceArt::BUTTON);
    dim->type = ImageType::Sliced;
    dim->border = InterfaceArt::BUTTON_BORDER;
    dim->pixelsPerUnitMultiplier = 2.f;
    dim->color = kit::kPanel;
    Image* icon =
        kit::MakeImage(lock, "Icon", Vec2(0.5f), Vec2(0.f, 50.f), Vec2(72.f), kit::kPaper);
    icon->sprite = kit::Art(InterfaceArt::ICON_LOCK);
    icon->raycastTarget = false;
    // The lock layer is opaque and hides the card's own title, so the title is repeated on it in
    // the muted colour, at the same position and size.
    Text* lockedTitle = kit::MakeText(lock, "Title", title, Vec2(0.5f, 0.f), Vec2(0.f, 18.f),
                                      Vec2(380.f, 44.f), 26, kit::kMuted);
    lockedTitle->fontStyle = FontStyle::Bold;
    lockedTitle->raycastTarget = false;
    if (openedByTitle) {
        Text* how =
            kit::MakeText(lock, "HowToOpen", std::string("Finish ") + openedByTitle + " to open",
                          Vec2(0.5f), Vec2(0.f, -10.f), Vec2(380.f, 40.f), 22, kit::kMuted);
        how->raycastTarget = false;
        auto* pressed = lock->AddComponent<Button>();
        pressed->targetGraphic = Handle<Graphic>(dim);
        auto* pulse = lock->AddComponent<PressPulse>();
        pulse->target = Handle<Node>(icon->node());
        pulse->text = Handle<Text>(how);
        // This button belongs to the lock layer and does nothing but pulse the icon and the hint;
        // opening the level stays with the card's own button below.
        pressed->onClick.AddListener([p = Handle<PressPulse>(pulse)] {
            if (PressPulse* x = p.Get()) x->Pulse();
        });
    }

    auto* b = n->AddComponent<Button>();
    b->targetGraphic = Handle<Graphic>(frame);
    b->colors.highlightedColor = Color(1.12f, 1.12f, 1.12f, 1.f);
    b->colors.selectedColor = Color(1.3f, 1.3f, 1.3f, 1.f);
    auto* level = n->AddComponent<Level>();
    level->levelName = name;
    level->isLocked = locked;
    // A card that no other level opens passes null, which is turned into an empty name here.
    level->openingLevelName = openedBy ? openedBy : "";
    // The target is the card itself, where Level was just added, and not the scene's controller.
    kit::Bind(b, n, "OnBtnLevel");
    return n;
}

}  // namespace

void BuildSelectLevelScene(Scene&) {
    Node* cameraNode = Node::Create("Main Camera");
    cameraNode->tag = Camera::MAIN_CAMERA_TAG;
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = kit::kInk;
    camera->cullingMask = 0;

    Node* controllerNode = Node::Create("SelectLevelController");
    controllerNode->tag = Constants::MAIN_TAG;
    auto* select = controllerNode->AddComponent<SelectLevelController>();
    controllerNode->AddComponent<AdsShower>();  // one interstitial 30 s after it opens
    // One entry per card, in card order: the first for day, the second for night. Both are
    // LEVEL_1, so the scene alone does not tell which card was chosen.
    select->levels = {VornScene::LEVEL_1, VornScene::LEVEL_1};
    controllerNode->AddComponent<LockScreenController>();
    controllerNode->AddComponent<LoadSceneOnBack>()->target = VornScene::MENU;

    Node* canvas = kit::MakeCanvas("SelectLevelCanvas");
    Image* bg = kit::MakeBackground(canvas, InterfaceArt::LOADING_BACKGROUND);
    bg->color = Color(0.55f, 0.58f, 0.65f, 1.f);  // dimmed behind the choices

    Node* panel = kit::MakeFill(canvas, "SelectPanel");
    select->selectPanel = Handle<Node>(panel);
    select->raceLabel = "Race";  // the heading names the chosen game, like "Free ride" does
    Text* heading = kit::MakeText(panel, "Heading", select->freeRideLabel, Vec2(0.5f, 1.f),
                                  Vec2(0.f, -56.f), Vec2(700.f, 60.f), 42);
    heading->fontStyle = FontStyle::Bold;
    select->label = Handle<Text>(heading);

    Button* back = kit::MakeIconButton(panel, "BtnBack", InterfaceArt::ICON_BACK, "Menu",
                                       Vec2(0.f, 1.f), Vec2(70.f, -62.f), 72.f);
    back->onClick.AddListener([] { SceneLoader::LoadScene(VornScene::MENU); });
    Button* garage = kit::MakeIconButton(panel, "BtnGarage", InterfaceArt::ICON_GARAGE, "Garage",
                                         Vec2(1.f, 1.f), Vec2(-70.f, -62.f), 72.f);
    garage->onClick.AddListener([] { SceneLoader::LoadScene(VornScene::GARAGE); });

    // The rows start from what was chosen last time (kept in the scene transaction).
    const auto& transaction = SceneTransaction::Instance();
    const GameType type =
        transaction.Get<GameType>(SceneTransaction::GAME_TYPE_TAG, GameType::FREE_RIDE);
    // Read as int32_t, the same type the start row sends; 0 stands in when nothing has been stored
    // yet.
    const int spawn = transaction.Get<int32_t>(SceneTransaction::SPAWN_POSITION_TAG, 0);
    // Unlike the game type and the start, the handling comes from VehicleHandling's global preset.
    const HandlingPreset preset = VehicleHandling::GlobalPreset();

    std::vector<Choice> types;
    const std::pair<GameType, const char*> typeLabels[] = {
        {GameType::FREE_RIDE, "Free ride"},
        {GameType::RACE, "Race"},
        {GameType::MULTIPLAYER_FREE_RIDE, "Online ride"},
        {GameType::MULTIPLAYER_RACE, "Online race"}};
    // The game type's name serves as the node name and, as a string, as the argument for
    // SetGameType; the switch whose type equals the stored one starts on.
    for (auto& [t, label] : typeLabels)
        types.push_back({GameTypeName(t), label, std::string(GameTypeName(t)), t == type});
    ChoiceRow(panel, "GameTypes", "Game", -150.f, controllerNode, "SetGameType", types);

    std::vector<Choice> presets;
    // Indexed by the preset's numeric value, so the labels must keep the order of the
    // HandlingPreset values, with one for each preset that All() returns.
    const char* presetLabels[] = {"Standard", "Sport", "Drift", "Arcade"};
    for (HandlingPreset p : VehicleHandling::All())
        presets.push_back({VehicleHandling::Name(p), presetLabels[int(p)],
                           std::string(VehicleHandling::Name(p)), p == preset});
    ChoiceRow(panel, "HandlingPresets", "Handling", -226.f, controllerNode, "SetGameMode", presets);

    std::vector<Choice> starts;
    const char* startLabels[] = {"Town square", "Harbour", "Ring road"};
    // A stored start outside 0 to 2 falls back to the first, so one switch is on in any case: 2
    // selects "Ring road", 5 selects "Town square".
    for (int i = 0; i < 3; ++i)
        starts.push_back({startLabels[i], startLabels[i], int32_t(i),
                          i == (spawn >= 0 && spawn < 3 ? spawn : 0)});
    Node* startRow = ChoiceRow(panel, "StartPoints", "Start at", -302.f, controllerNode,
                               "SetStartPoint", starts);

    // Level buttons, left to right in the order of `levels`.
    Node* cards =
        kit::MakeRect(panel, "Levels", Vec2(0.5f, 0.f), Vec2(0.f, 36.f), Vec2(900.f, 270.f));
    cards->GetComponent<RectTransform>()->pivot = Vec2(0.5f, 0.f);
    // A row centred on the screen: a single card (online, the day map only) sits in the middle.
    auto* row = cards->AddComponent<HorizontalLayoutGroup>();
    // Two cards of 420 and the gap of 30 take 870 of the 900. The x positions of -225 and 225
    // given to the cards are 450 apart, the same step.
    row->spacing = 30.f;
    row->childAlignment = TextAnchor::MiddleCenter;
    // Without forced expansion the spare width stays outside the cards: a single one keeps 240
    // free on either side.
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    LevelCard(cards, "Town_Day", "Town by day", InterfaceArt::LEVEL_DAY, Vec2(-225.f, 0.f), false,
              nullptr);
    // Starts locked, and "Town_Day" has to equal the name given to the first card. The node is
    // kept because it goes into the single-player list below.
    Node* night = LevelCard(cards, "Town_Night", "Town by night", InterfaceArt::LEVEL_NIGHT,
                            Vec2(225.f, 0.f), true, "Town_Day", "Town by day");

    // Online rooms choose their own start and have only the day map.
    select->singplePlayerLevels = {Handle<Node>(startRow), Handle<Node>(night)};

    kit::MakeEventSystem(nullptr);
}

}  // namespace vorn

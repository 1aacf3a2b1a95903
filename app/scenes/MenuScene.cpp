#include "app/SceneKit.h"
#include "app/Scenes.h"
#include "content/art/InterfaceArt.h"
#include "core/AudioVolume.h"
#include "core/Constants.h"
#include "core/FullscreenToggle.h"
#include "core/LockScreenController.h"
#include "core/QualityChoice.h"
#include "core/QuitOnEscapeOrBack.h"
#include "core/ToggleShadows.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "menu/MainMenuController.h"
#include "monetisation/AdsEnabledToggle.h"
#include "monetisation/AdsShower.h"
#include "monetisation/AdsTester.h"
#include "ui/AutoScrollRect.h"

namespace vorn {

using art::InterfaceArt;

void BuildMenuScene(Scene&) {
    Node* cameraNode = Node::Create("Main Camera");
    cameraNode->tag = Camera::MAIN_CAMERA_TAG;
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = kit::kInk;
    camera->cullingMask = 0;  // the menu is all interface

    Node* controllerNode = Node::Create("MenuController");
    controllerNode->tag = Constants::MAIN_TAG;
    auto* menu = controllerNode->AddComponent<MainMenuController>();
    // The menu shows no interstitial of its own; its scheduler starts the advert manager early so
    // the networks have adverts ready by the time a reward dialog asks.
    controllerNode->AddComponent<AdsShower>()->type = AdsShower::AdShowType::MANUALLY;
    menu->playLevel = VornScene::SELECT_LEVEL;
    menu->freeRideLevel = VornScene::LEVEL_1;
    menu->garageLevel = VornScene::GARAGE;
    menu->socialLinkA = "https://social.example/groups/vorn-drivers";
    menu->socialLinkB = "https://video.example/@vorn-games";
    menu->isAdmin = false;
    controllerNode->AddComponent<LockScreenController>()->useSystemSettings = true;
    auto* back = controllerNode->AddComponent<QuitOnEscapeOrBack>();
    kit::MakeMusic();

    Node* canvas = kit::MakeCanvas("MenuCanvas");
    kit::MakeBackground(canvas, InterfaceArt::MENU_BACKGROUND);
    // A soft dark band on the left keeps the buttons readable over the picture; it fades out
    // towards the middle rather than ending in an edge.
    Node* band = kit::MakeRect(canvas, "Band", Vec2(0.f, 0.5f), Vec2(0.f), Vec2(480.f, 0.f));
    auto* bandRt = band->GetComponent<RectTransform>();
    bandRt->anchorMin = Vec2(0.f, 0.f);
    bandRt->anchorMax = Vec2(0.f, 1.f);
    bandRt->pivot = Vec2(0.f, 0.5f);
    auto* bandImg = band->AddComponent<Image>();
    bandImg->color = Color(kit::kInk.r, kit::kInk.g, kit::kInk.b, 0.55f);
    bandImg->raycastTarget = false;
    Node* fade = kit::MakeRect(band, "Fade", Vec2(1.f, 0.5f), Vec2(0.f), Vec2(360.f, 0.f));
    auto* fadeRt = fade->GetComponent<RectTransform>();
    fadeRt->anchorMin = Vec2(1.f, 0.f);
    fadeRt->anchorMax = Vec2(1.f, 1.f);
    fadeRt->pivot = Vec2(0.f, 0.5f);
    auto* fadeImg = fade->AddComponent<Image>();
    fadeImg->sprite = kit::Art(InterfaceArt::FADE_RIGHT);
    fadeImg->color = bandImg->color;
    fadeImg->raycastTarget = false;

    // Everything the player can press; hidden while the next scene loads.
    Node* panel = kit::MakeFill(canvas, "MenuPanel");
    Image* logo = kit::MakeImage(panel, "Logo", Vec2(0.f, 1.f), Vec2(270.f, -40.f),
                                 Vec2(380.f, 190.f), Color::White());
    logo->sprite = kit::Art(InterfaceArt::LOGO);
    logo->preserveAspect = true;
    logo->raycastTarget = false;

    const Vec2 left(0.f, 0.5f);
    Button* play =
        kit::MakeButton(panel, "BtnPlay", "Play", left, Vec2(270.f, 20.f), Vec2(380.f, 84.f),
                        kit::ButtonStyle::Primary, InterfaceArt::ICON_PLAY);
    kit::Bind(play, controllerNode, "LoadingScreen");
    kit::Bind(play, controllerNode, "OnBtnPlay");
    Button* freeRide = kit::MakeButton(panel, "BtnFreeRide", "Free ride", left, Vec2(270.f, -76.f),
                                       Vec2(380.f, 72.f), kit::ButtonStyle::Secondary,
                                       InterfaceArt::ICON_FREE_RIDE);
    kit::Bind(freeRide, controllerNode, "LoadingScreen");
    kit::Bind(freeRide, controllerNode, "OnBtnFreeRide");
    Button* garage =
        kit::MakeButton(panel, "BtnGarage", "Garage", left, Vec2(270.f, -160.f), Vec2(380.f, 72.f),
                        kit::ButtonStyle::Secondary, InterfaceArt::ICON_GARAGE);
    kit::Bind(garage, controllerNode, "LoadingScreen");
    kit::Bind(garage, controllerNode, "OnBtnGarage");

    // Round buttons along the bottom: store page, publisher, social groups, options, exit.
    struct Small {
        const char* name;
        const char* icon;
        const char* caption;
        const char* operation;
    };
    const Small row[] = {
        {"BtnRate", InterfaceArt::ICON_RATE, "Rate", "OnBtnRate"},
        {"BtnMore", InterfaceArt::ICON_MORE, "More games", "OnBtnMore"},
        {"BtnSocialA", InterfaceArt::ICON_SOCIAL_A, "Community", "OnBtnSocialA"},
        {"BtnSocialB", InterfaceArt::ICON_SOCIAL_B, "Videos", "OnBtnSocialB"},
    };
    float x = 70.f;
    for (const Small& s : row) {
        Button* b = kit::MakeIconButton(panel, s.name, s.icon, s.caption, Vec2(0.f), Vec2(x, 44.f));
        kit::Bind(b, controllerNode, s.operation);
        if (std::string_view(s.name) == "BtnMore") menu->btnTryOurGames = Handle<Node>(b->node());
        x += 116.f;
    }
    Button* settings = kit::MakeIconButton(panel, "BtnOptions", InterfaceArt::ICON_SETTINGS,
                                           "Options", Vec2(1.f, 0.f), Vec2(-226.f, 44.f));
    Button* exit =
        kit::MakeIconButton(panel, "BtnExit", InterfaceArt::ICON_EXIT, "Exit", Vec2(1.f, 0.f),
                            Vec2(-110.f, 44.f), 80.f, kit::ButtonStyle::Danger);
    kit::Bind(exit, controllerNode, "OnBtnExit");

    // Shown while the next scene loads.
    Text* loading = kit::MakeText(canvas, "LoadingLbl", "Loading…", Vec2(0.5f), Vec2(0.f),
                                  Vec2(600.f, 80.f), 44);
    loading->fontStyle = FontStyle::Bold;
    loading->node()->SetActive(false);

    // Options: sound, music, shadows, full screen and adverts on the left, the controls on the
    // right; the advert test buttons only for developers.
    Node* options = kit::MakeModal(canvas, "OptionsPanel");
    const bool developer = kit::DeveloperMode();
    Node* optionsBox = kit::MakePanel(options, "Box", Vec2(0.5f), Vec2(0.f),
                                      Vec2(1040.f, developer ? 680.f : 600.f));
    Text* optionsTitle = kit::MakeText(optionsBox, "Title", "Options", Vec2(0.5f, 1.f),
                                       Vec2(0.f, -50.f), Vec2(480.f, 56.f), 34);
    optionsTitle->fontStyle = FontStyle::Bold;
    const Vec2 top(0.5f, 1.f);
    const float col = -250.f, rowWidth = 440.f;
    Slider* sound = kit::MakeSlider(optionsBox, "SoundVolume", "Sound", top, Vec2(col, -130.f),
                                    rowWidth, AudioVolume::Stored(AudioBus::Effects));
    sound->node()->AddComponent<AudioVolume>()->bus = AudioBus::Effects;
    Slider* musicVolume =
        kit::MakeSlider(optionsBox, "MusicVolume", "Music", top, Vec2(col, -196.f), rowWidth,
                        AudioVolume::Stored(AudioBus::Music));
    musicVolume->node()->AddComponent<AudioVolume>()->bus = AudioBus::Music;
    Toggle* shadows = kit::MakeToggle(optionsBox, "ShadowsToggle", "Shadows", top,
                                      Vec2(col, -262.f), rowWidth, ToggleShadows::Enabled());
    shadows->node()->AddComponent<ToggleShadows>()->toggle = Handle<Toggle>(shadows);
    Toggle* fullscreen = kit::MakeToggle(optionsBox, "FullscreenToggle", "Full screen", top,
                                         Vec2(col, -328.f), rowWidth, false);
    fullscreen->node()->AddComponent<FullscreenToggle>();
    Toggle* ads =
        kit::MakeToggle(optionsBox, "AdsToggle", "Adverts", top, Vec2(col, -394.f), rowWidth, true);
    ads->node()->AddComponent<AdsEnabledToggle>();
    Button* quality =
        kit::MakeButton(optionsBox, "QualityButton", QualityChoice::Label(0), top,
                        Vec2(col, -448.f), Vec2(rowWidth, 40.f), kit::ButtonStyle::Secondary);
    quality->node()->AddComponent<QualityButton>()->button = Handle<Button>(quality);

    // The controls, for reference.
    Node* controls =
        kit::MakePanel(optionsBox, "Controls", top, Vec2(250.f, -112.f), Vec2(460.f, 360.f));
    controls->GetComponent<Image>()->color = kit::kRaised;
    Text* controlsTitle = kit::MakeText(controls, "Title", "Controls", Vec2(0.5f, 1.f),
                                        Vec2(0.f, -30.f), Vec2(400.f, 40.f), 24);
    controlsTitle->fontStyle = FontStyle::Bold;
    // Two columns: a proportional font lines up only at a column's edge.
    const char* actions =
        "Throttle\nBrake, reverse\nSteer\nHandbrake\nHorn\nHigh beam\nIndicators, hazards\n"
        "Drive / reverse gear\nReset the car\nCamera\nPause\nFull screen, picture";
    const char* keys =
        "W, Up, right trigger\nS, Down, left trigger\nA D, Left Right, left stick\n"
        "Space, pad X\nH, pad Y\nL\nQ E, X\nG\nR, pad B\nC\nP, Escape, pad Start\nF11, F12";
    // The list sits in a window a little shorter than itself and drifts up and down on its
    // own, so the last rows come into view without a scroll bar.
    Node* list = kit::MakeRect(controls, "ControlsList", Vec2(0.5f, 0.5f), Vec2(0.f, -24.f),
                               Vec2(440.f, 260.f));
    list->AddComponent<RectMask2D>();
    Node* rows = kit::MakeRect(list, "Rows", Vec2(0.5f, 1.f), Vec2(0.f), Vec2(440.f, 300.f));
    rows->GetComponent<RectTransform>()->pivot = Vec2(0.5f, 1.f);
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->content = Handle<RectTransform>(rows->GetComponent<RectTransform>());
    scroll->horizontal = false;
    scroll->movementType = ScrollMovementType::Clamped;
    auto* drift = list->AddComponent<AutoScrollRect>();
    drift->mode = ScrollMode::VERTICAL;
    drift->speed = 0.06f;
    Text* actionText = kit::MakeText(rows, "Actions", actions, Vec2(0.f, 0.5f), Vec2(14.f, 0.f),
                                     Vec2(190.f, 290.f), 17, kit::kPaper);
    actionText->node()->GetComponent<RectTransform>()->pivot = Vec2(0.f, 0.5f);
    actionText->alignment = TextAnchor::MiddleLeft;
    Text* keyText = kit::MakeText(rows, "Keys", keys, Vec2(0.f, 0.5f), Vec2(204.f, 0.f),
                                  Vec2(240.f, 290.f), 17, kit::kMuted);
    keyText->node()->GetComponent<RectTransform>()->pivot = Vec2(0.f, 0.5f);
    keyText->alignment = TextAnchor::MiddleLeft;

    if (developer) {
        kit::MakeText(optionsBox, "TestAdsLabel", "Developer: test adverts", top, Vec2(0.f, -482.f),
                      Vec2(600.f, 30.f), 20, kit::kMuted);
        struct TestAd {
            const char* name;
            const char* label;
            AdsType type;
        };
        const TestAd testAds[] = {{"Placement", "Placement", AdsType::PlacementAds},
                                  {"Zone", "Zone", AdsType::ZoneAds},
                                  {"Location", "Location", AdsType::LocationAds}};
        for (int i = 0; i < 3; ++i) {
            for (int rewarded = 0; rewarded < 2; ++rewarded) {
                float x = -425.f + 170.f * float(i * 2 + rewarded);
                std::string name =
                    std::string("BtnTest") + testAds[i].name + (rewarded ? "Reward" : "Ad");
                std::string label = std::string(testAds[i].label) + (rewarded ? " video" : " ad");
                Button* b = kit::MakeButton(optionsBox, name, label, top, Vec2(x, -520.f),
                                            Vec2(160.f, 44.f), kit::ButtonStyle::Secondary);
                b->node()->AddComponent<AdsTester>()->type = testAds[i].type;
                kit::Bind(b, b->node(), rewarded ? "ShowAdsReward" : "ShowAds");
            }
        }
    }
    Button* optionsClose =
        kit::MakeButton(optionsBox, "BtnOptionsClose", "Done", Vec2(0.5f, 0.f), Vec2(0.f, 56.f),
                        Vec2(220.f, 64.f), kit::ButtonStyle::Primary);
    optionsClose->onClick.AddListener([o = Handle<Node>(options)] {
        if (Node* n = o.Get()) n->SetActive(false);
    });
    settings->onClick.AddListener([o = Handle<Node>(options)] {
        if (Node* n = o.Get()) n->SetActive(true);
    });
    options->SetActive(false);

    // Exit confirmation.
    Node* exitPanel = kit::MakeModal(canvas, "ExitPanel");
    Node* exitBox = kit::MakePanel(exitPanel, "Box", Vec2(0.5f), Vec2(0.f), Vec2(620.f, 340.f));
    Text* question = kit::MakeText(exitBox, "Question", "Leave the road already?", Vec2(0.5f, 1.f),
                                   Vec2(0.f, -70.f), Vec2(540.f, 60.f), 32);
    question->fontStyle = FontStyle::Bold;
    Button* tryGames = kit::MakeButton(exitBox, "BtnExitTryOurGames", "Try our other games",
                                       Vec2(0.5f), Vec2(0.f, 0.f), Vec2(420.f, 60.f),
                                       kit::ButtonStyle::Secondary, InterfaceArt::ICON_MORE);
    kit::Bind(tryGames, controllerNode, "OnBtnExitTryOurGames");
    Button* stay =
        kit::MakeButton(exitBox, "BtnExitCancel", "Stay", Vec2(0.5f, 0.f), Vec2(-110.f, 64.f),
                        Vec2(200.f, 64.f), kit::ButtonStyle::Primary);
    stay->onClick.AddListener([p = Handle<Node>(exitPanel)] {
        if (Node* n = p.Get()) n->SetActive(false);
    });
    Button* exitOk =
        kit::MakeButton(exitBox, "BtnExitOk", "Exit", Vec2(0.5f, 0.f), Vec2(110.f, 64.f),
                        Vec2(200.f, 64.f), kit::ButtonStyle::Danger);
    kit::Bind(exitOk, controllerNode, "OnBtnExitOk");
    exitPanel->SetActive(false);

    menu->menuPanel = Handle<Node>(panel);
    menu->loadingLbl = Handle<Node>(loading->node());
    menu->exitPanel = Handle<Node>(exitPanel);

    // Said on screen when a link cannot be opened (no web browser on this machine).
    Node* linkFailed = kit::MakePanel(canvas, "LinkFailedNotice", Vec2(0.5f, 0.f), Vec2(0.f, 150.f),
                                      Vec2(620.f, 64.f));
    Text* linkFailedText =
        kit::MakeText(linkFailed, "Message", "No web browser could open the link", Vec2(0.5f),
                      Vec2(0.f), Vec2(580.f, 50.f), 22);
    linkFailedText->raycastTarget = false;
    linkFailed->GetComponent<Image>()->raycastTarget = false;
    linkFailed->SetActive(false);
    menu->linkFailedNotice = Handle<Node>(linkFailed);
    back->panels = {Handle<Node>(options)};
    back->exitPanel = Handle<Node>(exitPanel);

    kit::MakeEventSystem(play->node());
}

}  // namespace vorn

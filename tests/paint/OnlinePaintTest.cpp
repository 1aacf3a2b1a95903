// A painted car's look as other players get it: the tuning string published in pieces, joined on
// the other side and put on the remote copy of the car.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "content/art/Brushes.h"
#include "engine/Base64.h"
#include "engine/Node.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"
#include "garage/CarPainter.h"
#include "garage/CarTuningController.h"
#include "garage/PaintObject.h"
#include "garage/TextureSerializer.h"
#include "multiplayer/NetworkCarController.h"
#include "multiplayer/NetworkView.h"
#include "multiplayer/PlayerHolder.h"
#include "platform/decals/DecalPainter.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class OnlinePaint : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        art::Brushes::Register();
    }
    // The decal layer the car's body shows.
    static std::shared_ptr<Texture> Layer(Node* car) {
        auto* painter = car->GetComponent<CarPainter>();
        if (!painter || painter->renderers.empty() || !painter->renderers[0]) return nullptr;
        auto material = painter->renderers[0]->sharedMaterial();
        return material ? material->GetTexture("_AlbedoTex") : nullptr;
    }
};

TEST_F(OnlinePaint, APaintedLayerReachesTheRemoteCopyThroughThePublishedPieces) {
    // Painted in the garage, shown on the level's model of the same car.
    auto garageModel = CarTemplates::Build("sedan", false);
    auto gameModel = CarTemplates::Build("sedan", true);
    ASSERT_TRUE(garageModel && gameModel);
    Node* mine = Node::Instantiate(*garageModel, Vec3(0.f), QuatIdentity());
    Node* copy = Node::Instantiate(*gameModel, Vec3(20.f, 0.f, 0.f), QuatIdentity());
    copy->AddComponent<NetworkView>();
    auto* remote = copy->AddComponent<NetworkCarController>();
    Frames(1);
    ASSERT_FALSE(Layer(copy)) << "the copy starts unpainted";

    // Stars on the left door, flames on the right one, as the workshop would stamp them.
    PaintObject* surface = mine->GetComponentInChildren<PaintObject>(true);
    ASSERT_NE(surface, nullptr);
    DecalOptions o;
    o.size = 1.5f;
    o.color = Color(0.9f, 0.1f, 0.1f, 1.f);
    ASSERT_TRUE(DecalPainter::Get().Paint(surface->node(), {-4.f, 0.75f, 0.f},
                                          QuatFromEuler({0.f, 90.f, 0.f}),
                                          *art::Brushes::Make("stars", 0), o));
    o.color = Color(0.1f, 0.3f, 0.9f, 1.f);
    ASSERT_TRUE(DecalPainter::Get().Paint(surface->node(), {4.f, 0.75f, 0.f},
                                          QuatFromEuler({0.f, -90.f, 0.f}),
                                          *art::Brushes::Make("flames", 0), o));
    auto* tuning = mine->GetComponent<CarTuningController>();
    ASSERT_TRUE(tuning->ReadDecalState());
    const auto painted = tuning->decalState.textures.at(0)->GetPixels32();
    size_t texels = 0;
    for (Color32 c : painted) texels += c.a > 0;
    ASSERT_GT(texels, 2000u);

    // Published as the player's properties: pieces of at most 255 characters.
    auto owner = std::make_shared<NetPlayer>();
    owner->actorNumber = 2;
    PlayerHolder mineHolder = PlayerHolder::With(owner);
    mineHolder.SetTuningState(tuning->CreateTuningState());
    const Properties pieces = mineHolder.SaveTuningState();
    ASSERT_GT(pieces.size(), 10u) << "a painted layer never fits one piece";
    for (const auto& [key, value] : pieces) {
        const auto* text = std::get_if<std::string>(&value);
        ASSERT_NE(text, nullptr) << key;
        EXPECT_LE(text->size(), PlayerHolder::TUNING_PIECE_CHARACTERS) << key;
        owner->properties[key] = value;
    }

    remote->OnNetworkInstantiate(false, PlayerHolder::With(owner), nullptr);
    Frames(1);
    auto shown = std::dynamic_pointer_cast<Texture2D>(Layer(copy));
    ASSERT_TRUE(shown) << "the copy shows a decal layer";
    ASSERT_EQ(shown->width(), tuning->decalState.textures[0]->width());
    const auto got = shown->GetPixels32();
    ASSERT_EQ(got.size(), painted.size());
    size_t different = 0;
    for (size_t i = 0; i < got.size(); ++i) different += !(got[i] == painted[i]);
    EXPECT_EQ(different, 0u) << "the layer travels without loss";
}

TEST_F(OnlinePaint, ThePaintedLayerTravelsAsAPngAnyDecoderReads) {
    auto tpl = CarTemplates::Build("sedan", false);
    Node* car = Node::Instantiate(*tpl, Vec3(0.f), QuatIdentity());
    Frames(1);
    PaintObject* surface = car->GetComponentInChildren<PaintObject>(true);
    ASSERT_NE(surface, nullptr);
    const char* kinds[] = {"flames", "stripes", "stars", "tribal"};
    for (int i = 0; i < 8; ++i) {
        DecalOptions o;
        o.size = 1.f + 0.25f * float(i % 3);
        o.angle = float(i * 40);
        o.color = Color(0.2f * float(i % 5), 0.5f, 1.f - 0.1f * float(i), 1.f);
        const bool left = i % 2 == 0;
        ASSERT_TRUE(DecalPainter::Get().Paint(surface->node(),
                                              {left ? -4.f : 4.f, 0.6f, -1.5f + 0.4f * float(i)},
                                              QuatFromEuler({0.f, left ? 90.f : -90.f, 0.f}),
                                              *art::Brushes::Make(kinds[i % 4], i % 3), o));
    }
    auto* tuning = car->GetComponent<CarTuningController>();
    ASSERT_TRUE(tuning->ReadDecalState());
    const auto& layer = *tuning->decalState.textures.at(0);
    auto bytes = Base64Decode(TextureSerializer::Texture2DToBase64(layer));
    ASSERT_TRUE(bytes);
    // libpng, not our own reader: the file is an ordinary PNG.
    auto decoded = Png::Decode(*bytes, TextureSerializer::Limits(), true);
    ASSERT_TRUE(decoded) << decoded.error;
    ASSERT_EQ(decoded.image->width, layer.width());
    const auto want = layer.GetPixels32();
    EXPECT_TRUE(std::equal(want.begin(), want.end(), decoded.image->pixels.begin(),
                           decoded.image->pixels.end()));
}

}  // namespace
}  // namespace vorn

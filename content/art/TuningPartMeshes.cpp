#include "content/art/TuningPartMeshes.h"

#include "content/art/MeshBuilder.h"

namespace vorn::art {

std::shared_ptr<Mesh> TuningPartMeshes::FrontLip(float width) {
    MeshBuilder b;
    // The canards below are inset by half their own 0.12 width, so before tilting they end flush
    // with the lip.
    b.AddBox(Vec3(0.f, 0.f, 0.02f), Vec3(width, 0.035f, 0.12f));
    // Small canards at the corners, tipped up a little.
    for (float side : {-1.f, 1.f})
        b.AddBox(Vec3(side * (width * 0.5f - 0.06f), 0.06f, 0.04f), Vec3(0.12f, 0.012f, 0.08f),
                 QuatFromEuler(Vec3(0.f, 0.f, side * -12.f)));
    return b.Build("Front Lip");
}

std::shared_ptr<Mesh> TuningPartMeshes::Splitter(float width) {
    MeshBuilder b;
    b.AddBox(Vec3(0.f, -0.02f, 0.08f), Vec3(width + 0.04f, 0.02f, 0.24f));
    // The struts start 5 mm below the plate's top surface, so no gap shows between them.
    for (float side : {-1.f, 1.f})
        b.AddBox(Vec3(side * width * 0.3f, 0.01f, 0.12f), Vec3(0.015f, 0.05f, 0.1f));
    // A raised front edge reads as the splitter's blade.
    b.AddBox(Vec3(0.f, -0.005f, 0.2f), Vec3(width + 0.04f, 0.03f, 0.02f));
    return b.Build("Splitter");
}

std::shared_ptr<Mesh> TuningPartMeshes::Diffuser(float width) {
    MeshBuilder b;
    b.AddBox(Vec3(0.f, 0.f, 0.06f), Vec3(width * 0.9f, 0.025f, 0.22f),
             QuatFromEuler(Vec3(-8.f, 0.f, 0.f)));
    for (int i = 0; i < 5; ++i) {
        // Spreads the fins evenly about the centre: a width of 1.5 puts them at -0.54, -0.27, 0,
        // 0.27 and 0.54, inside the plate's half width of 0.675.
        const float x = (float(i) - 2.f) * width * 0.18f;
        b.AddBox(Vec3(x, -0.04f, 0.02f), Vec3(0.015f, 0.08f, 0.2f));
    }
    return b.Build("Diffuser");
}

std::shared_ptr<Mesh> TuningPartMeshes::SideSkirts(float halfWidth, float length) {
    MeshBuilder b;
    for (float side : {-1.f, 1.f}) {
        // Takes half the car's width, unlike the pieces that take a full one.
        b.AddBox(Vec3(side * halfWidth, 0.f, 0.f), Vec3(0.07f, 0.09f, length));
        // A lower blade sticking out a little: the skirt's edge catches the light.
        b.AddBox(Vec3(side * (halfWidth + 0.02f), -0.05f, 0.f),
                 Vec3(0.05f, 0.015f, length * 0.96f));
    }
    return b.Build("Side Skirts");
}

std::shared_ptr<Mesh> TuningPartMeshes::Ducktail(float span) {
    MeshBuilder b;
    b.AddBox(Vec3(0.f, 0.025f, -0.02f), Vec3(span, 0.05f, 0.1f),
             QuatFromEuler(Vec3(-18.f, 0.f, 0.f)));
    return b.Build("Ducktail");
}

std::shared_ptr<Mesh> TuningPartMeshes::Wing(float span) {
    MeshBuilder b;
    for (float side : {-1.f, 1.f}) {
        b.AddBox(Vec3(side * span * 0.32f, 0.12f, 0.f), Vec3(0.04f, 0.24f, 0.1f));
        // The end plates' inner faces lie exactly at the blade's ends, making the whole wing 0.04
        // wider than span.
        b.AddBox(Vec3(side * (span * 0.5f + 0.01f), 0.26f, -0.03f), Vec3(0.02f, 0.14f, 0.3f));
    }
    b.AddBox(Vec3(0.f, 0.26f, -0.03f), Vec3(span, 0.025f, 0.28f),
             QuatFromEuler(Vec3(-10.f, 0.f, 0.f)));
    return b.Build("Wing");
}

std::shared_ptr<Texture2D> TuningPartMeshes::LensPicture(const Color& color) {
    auto t = Texture2D::Create(4, 4, TextureFormat::RGBA32, false);
    t->Fill(Color32(color));
    t->Apply();
    return t;
}

}  // namespace vorn::art

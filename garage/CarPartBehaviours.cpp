#include "garage/CarPartBehaviours.h"

#include "engine/Operations.h"
#include "engine/render/MeshRenderer.h"
#include "garage/CarTuningController.h"
#include "platform/vehicle/VehicleLamps.h"

namespace vorn {
namespace {

// car / Tuning / category / part
Node* CarOf(Node* part) {
    Node* p = part->parent();
    for (int i = 0; i < 2 && p; ++i) p = p->parent();
    return p;
}

// A bought piece belongs to the body it hangs on: the same layer for it and its direct children.
void TakeLayer(Node& copy, int layer) {
    copy.layer = layer;
    for (auto& child : copy.Children()) child->layer = layer;
}

// Lists the copy's meshes with the car's damage parts; a car without them ignores the message.
void RegisterForDamage(Node* carRoot, Node& copy) {
    if (!carRoot) return;
    if (copy.GetComponent<MeshRenderer>()) carRoot->SendMessage("AddDamagePart", &copy);
    for (auto& child : copy.Children())
        if (child->GetComponent<MeshRenderer>()) carRoot->SendMessage("AddDamagePart", child.get());
}

}  // namespace

void OriginalPart::OnBtnPart(bool selected) {
    for (auto& n : originalPart)
        if (Node* p = n.Get()) p->SetActive(selected);
    for (auto& r : originalRenderers)
        if (MeshRenderer* m = r.Get()) m->SetEnabled(selected);
}

const OperationTable& OriginalPart::Operations() {
    static const OperationTable table{Bind("OnBtnPart", &OriginalPart::OnBtnPart)};
    return table;
}

void ReplaceablePart::OnEnable() {
    car = Handle<Node>(CarOf(node()));
}

void ReplaceablePart::OnBtnPart(bool selected) {
    if (selected)
        Show();
    else if (Node* n = installedPart.Get())
        n->SetActive(false);
}

void ReplaceablePart::Show() {
    if (!tuningPart) return;
    if (Node* n = installedPart.Get()) {
        n->SetActive(true);
        return;
    }
    Node* mount = mountPoint.Get();
    Node* parent = chassis.Get();
    if (!mount || !parent) return;
    Node* copy = Node::Instantiate(*tuningPart);
    copy->SetParent(parent, false);
    copy->SetPosition(mount->position());
    copy->SetRotation(mount->rotation());
    copy->localScale = parent->localScale;
    TakeLayer(*copy, parent->layer);
    installedPart = Handle<Node>(copy);
    RegisterForDamage(car.Get(), *copy);
    PaintPart();
}

void ReplaceablePart::PaintPart() {
    Node* root = car.Get();
    Node* copy = installedPart.Get();
    if (!root || !copy) return;
    auto* tuning = root->GetComponent<CarTuningController>();
    if (!tuning || tuning->tuningPainters.empty()) return;
    CarPainter* extras = tuning->tuningPainters.front().Get();
    if (!extras) return;
    // PaintPart can run many times for one copy, so renderers already listed are not added twice.
    for (MeshRenderer* r : copy->GetComponentsInChildren<MeshRenderer>(true)) {
        bool known = false;
        for (auto& h : extras->renderers) known |= h.Get() == r;
        if (!known) extras->renderers.emplace_back(r);
    }
    // The same colour again: the new piece takes it like the other painted extras.
    tuning->SetCarColor(tuning->ColorIndex);
}

const OperationTable& ReplaceablePart::Operations() {
    static const OperationTable table{
        Bind("OnBtnPart", &ReplaceablePart::OnBtnPart),
        Bind("PaintPart", &ReplaceablePart::PaintPart),
    };
    return table;
}

void WheelPart::OnEnable() {
    car = Handle<Node>(CarOf(node()));
}

void WheelPart::OnBtnPart(bool selected) {
    if (selected) {
        Show();
        return;
    }
    for (auto& h : installedParts)
        if (Node* n = h.Get()) n->SetActive(false);
}

void WheelPart::Show() {
    if (!installedParts.empty()) {
        for (auto& h : installedParts)
            if (Node* n = h.Get()) n->SetActive(true);
        return;
    }
    if (!wheelPart) return;
    for (size_t i = 0; i < mountPoints.size(); ++i) {
        Node* mount = mountPoints[i].Get();
        if (!mount) continue;
        const Vec3 euler = i < rotation.size() ? rotation[i] : Vec3(0.f);
        Node* copy = Node::Instantiate(*wheelPart, mount->position(),
                                       mount->rotation() * QuatFromEuler(euler));
        copy->SetParent(mount, true);
        if (scale != 0.f) copy->localScale *= scale;
        if (Node* disc = brakeDisc.Get()) {
            for (auto& child : copy->Children())
                if (child->name == disc->name) {
                    if (mount->parent()) child->SetParent(mount->parent(), true);
                    break;
                }
        }
        TakeLayer(*copy, mount->layer);
        installedParts.emplace_back(copy);
    }
    PaintPart();
}

void WheelPart::PaintPart() {
    // The new rims join the car's wheel painter and take the wheel colour now on the car.
    Node* root = car.Get();
    auto* tuning = root ? root->GetComponent<CarTuningController>() : nullptr;
    CarPainter* painter = tuning ? tuning->wheelsPainter.Get() : nullptr;
    if (!painter) return;
    for (auto& h : installedParts) {
        Node* copy = h.Get();
        if (!copy) continue;
        for (MeshRenderer* r : copy->GetComponentsInChildren<MeshRenderer>(true)) {
            bool known = false;
            for (auto& p : painter->renderers) known |= p.Get() == r;
            if (!known) painter->renderers.emplace_back(r);
        }
    }
    if (tuning->WheelColor >= 0 && tuning->WheelColor < int(tuning->wheelColors.size()))
        tuning->SetWheelColor(tuning->WheelColor);
}

const OperationTable& WheelPart::Operations() {
    static const OperationTable table{
        Bind("OnBtnPart", &WheelPart::OnBtnPart),
        Bind("PaintPart", &WheelPart::PaintPart),
    };
    return table;
}

namespace {

MaterialPtr Textured(const MaterialPtr& base, const TexturedPart& part) {
    if (!base) return nullptr;
    MaterialPtr m = Material::Instantiate(*base);
    m->SetMainTexture(part.tuningTexture);
    if (part.tuningIlluminTexture)
        m->SetTexture(TexturedPart::ILLUM_TEXTURE, part.tuningIlluminTexture);
    return m;
}

bool Lists(const std::vector<VehicleLamps::Lamp>& lamps, const MeshRenderer* r) {
    for (const auto& l : lamps)
        if (l.renderer.Get() == r) return true;
    return false;
}

// The lamps' materials before any picture, kept on the lamps' node so that choosing another
// lens starts from them again.
class UntexturedLamps : public Behaviour<UntexturedLamps> {
public:
    MaterialPtr headOn, headOff, tailOn, tailOff, brakeOn;
};

}  // namespace

void TexturedPart::OnBtnPart(bool selected) {
    if (!selected) return;
    Node* model = texturingModel.Get();
    auto* r = model ? model->GetComponent<MeshRenderer>() : nullptr;
    if (!r) return;
    Node* root = CarOf(node());
    VehicleLamps* lamps = root ? root->GetComponent<VehicleLamps>() : nullptr;
    const bool head = lamps && Lists(lamps->headLamps, r);
    const bool tail = lamps && Lists(lamps->tailLamps, r);
    if (!head && !tail) {
        if (MaterialPtr m = r->GetMaterial(0)) {
            m->SetMainTexture(tuningTexture);
            if (tuningIlluminTexture) m->SetTexture(ILLUM_TEXTURE, tuningIlluminTexture);
        }
        return;
    }
    auto* base = lamps->GetComponent<UntexturedLamps>();
    if (!base) {
        base = lamps->node()->AddComponent<UntexturedLamps>();
        base->headOn = lamps->headOn;
        base->headOff = lamps->headOff ? lamps->headOff : lamps->lampOff;
        base->tailOn = lamps->tailOn;
        base->tailOff = lamps->tailOff ? lamps->tailOff : lamps->lampOff;
        base->brakeOn = lamps->brakeOn;
    }
    if (head) {
        lamps->headOn = Textured(base->headOn, *this);
        lamps->headOff = Textured(base->headOff, *this);
    }
    if (tail) {
        lamps->tailOn = Textured(base->tailOn, *this);
        lamps->tailOff = Textured(base->tailOff, *this);
        lamps->brakeOn = Textured(base->brakeOn, *this);
    }
    lamps->Refresh();
}

const OperationTable& TexturedPart::Operations() {
    static const OperationTable table{Bind("OnBtnPart", &TexturedPart::OnBtnPart)};
    return table;
}

void TintPart::OnEnable() {
    car = Handle<Node>(CarOf(node()));
}

void TintPart::OnBtnPart(bool selected) {
    if (!selected) return;
    Node* root = car.Get();
    if (auto* tuning = root ? root->GetComponent<CarTuningController>() : nullptr)
        tuning->SetFilm(film);
}

const OperationTable& TintPart::Operations() {
    static const OperationTable table{Bind("OnBtnPart", &TintPart::OnBtnPart)};
    return table;
}

void LengthSetting::Awake() {
    Node* p = node()->parent();
    for (int i = 0; i < 2 && p; ++i) p = p->parent();
    car = Handle<Node>(p);
}

void LengthSetting::OnBtnPart(bool selected) {
    if (!selected) return;
    if (isGarage) {
        // The heights before any ride height was set: the model may have been placed after it
        // was made.
        if (!measured) {
            measured = true;
            if (!wheels.empty() && wheels.front()) wheelPosY = wheels.front()->localPosition.y;
            if (Node* c = car.Get()) carPosY = c->localPosition.y;
            // Every ride height of the category shares the first measure.
            if (Node* category = node()->parent())
                for (LengthSetting* other : category->GetComponentsInChildren<LengthSetting>(true))
                    if (other != this && !other->measured) {
                        // The others take these heights before the car moves; measuring later,
                        // they would start from an already shifted one.
                        other->measured = true;
                        other->wheelPosY = wheelPosY;
                        other->carPosY = carPosY;
                    }
        }
        // Heights are set from the measured base, so repeated choices do not add up. With wheels
        // at 0.3, body at 1 and a delta of 0.05, the wheels go to 0.35 and the body to 0.95.
        for (auto& w : wheels)
            if (Node* n = w.Get()) n->localPosition.y = wheelPosY + wheelDeltaPosY;
        if (Node* c = car.Get()) c->localPosition.y = carPosY - wheelDeltaPosY;
        return;
    }
    // A level installs the stored parts once; lowering twice would sink the body.
    if (loweredInLevel) return;
    loweredInLevel = true;
    for (auto& part : carParts)
        if (Node* n = part.Get()) n->localPosition.y -= wheelDeltaPosY;
}

const OperationTable& LengthSetting::Operations() {
    static const OperationTable table{Bind("OnBtnPart", &LengthSetting::OnBtnPart)};
    return table;
}

void MaterialPart::OnBtnPart(bool selected) {
    Node* model = materialModel.Get();
    auto* r = model ? model->GetComponent<MeshRenderer>() : nullptr;
    if (!r || !material) return;
    // Taken before the first swap, since afterwards the slot would hold the part's material.
    if (!original) original = r->GetSharedMaterial(materialIndex);
    // On deselection the original returns only if this part's material is still in the slot; a
    // newly chosen part may have put its own there already.
    if (selected)
        r->SetSharedMaterial(materialIndex, material);
    else if (r->GetSharedMaterial(materialIndex) == material)
        r->SetSharedMaterial(materialIndex, original);
}

const OperationTable& MaterialPart::Operations() {
    static const OperationTable table{Bind("OnBtnPart", &MaterialPart::OnBtnPart)};
    return table;
}

}  // namespace vorn

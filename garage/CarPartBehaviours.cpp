/*
 * Carries out a part's selection on the car model: toggling stock nodes, building and showing a
 * kit piece, shifting heights or swapping a material. OnBtnPart and PaintPart can be reached by
 * name through the operation tables. What the first selection leaves behind (the installed copy,
 * the measured heights, the original material) is kept and reused by later ones.
 */
#include "garage/CarPartBehaviours.h"

#include "engine/Operations.h"
#include "engine/render/MeshRenderer.h"
#include "garage/CarTuningController.h"

namespace vorn {

void OriginalPart::OnBtnPart(bool selected) {
    for (auto& n : originalPart)
        if (Node* p = n.Get()) p->SetActive(selected);
}

const OperationTable& OriginalPart::Operations() {
    static const OperationTable table{Bind("OnBtnPart", &OriginalPart::OnBtnPart)};
    return table;
}

void ReplaceablePart::OnEnable() {
    // The loop adds two steps to this first parent, making three levels; a shorter hierarchy
    // leaves the handle empty and PaintPart then does nothing.
    Node* p = node()->parent();
    for (int i = 0; i < 2 && p; ++i) p = p->parent();
    car = Handle<Node>(p);
}

void ReplaceablePart::OnBtnPart(bool selected) {
    if (selected)
        Show();
    else if (Node* n = installedPart.Get())
        n->SetActive(false);
}

void ReplaceablePart::Show() {
    if (!tuningPart) return;
    // A copy made earlier is only shown again, so no second one is instantiated.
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
    installedPart = Handle<Node>(copy);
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

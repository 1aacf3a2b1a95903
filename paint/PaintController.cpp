/*
 * Switches the paint screen between the category list and the brushes of one category, and hands
 * the chosen brushes to BrushPaint. OnEnable collects the buttons and binds them to categories;
 * ActivateCategory opens one and UpdateCategory binds the brush buttons. The flag isCategoryActive
 * decides which view shows and whether the painter runs, so a change to it is followed by
 * UpdateGuiAndProjector. OnDisable closes the category and gives the orbit camera its settings
 * back.
 */
#include "paint/PaintController.h"

#include "core/PlayerInfo.h"
#include "core/Utilities.h"
#include "engine/Node.h"
#include "engine/render/Projector.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "interactive/GestureDetector.h"

namespace vorn {

void PaintController::OnEnable() {
    canvas = node()->GetComponentInParent<Canvas>();
    PaintSettings* settings = PaintSettings::Instance();
    // A copy of the list that shares the categories themselves, so unlocks made here reach the
    // settings' own objects.
    categories = settings ? settings->categories : std::vector<std::shared_ptr<BrushCategory>>{};
    isCategoryActive = false;
    open = nullptr;
    UpdateGuiAndProjector();

    brushButtons.clear();
    if (Node* c = buttonsContainer.Get())
        for (auto& child : c->Children())
            if (auto* b = child->GetComponent<BrushButton>()) brushButtons.emplace_back(b);
    colorButtons.clear();
    if (Node* c = categoriesContainer.Get())
        for (auto& child : c->Children())
            if (auto* b = child->GetComponent<ColorButton>()) colorButtons.emplace_back(b);
    // Buttons and categories are paired by position. Buttons beyond the last category are hidden;
    // categories beyond the last button are not shown.
    for (size_t i = 0; i < colorButtons.size(); ++i) {
        ColorButton* b = colorButtons[i].Get();
        if (!b) continue;
        if (i >= categories.size()) {
            b->node()->SetActive(false);
            continue;
        }
        b->node()->SetActive(true);
        if (Image* img = b->image.Get())
            img->sprite =
                categories[i]->icon ? Utilities::textureToSprite(categories[i]->icon) : nullptr;
        b->SetLocked(false);
        if (Text* t = b->timeText.Get()) t->text = categories[i]->name;
        if (Button* button = b->button.Get()) {
            // The screen can be enabled many times; without this, old listeners would pile up on
            // the button.
            button->onClick.RemoveAllListeners();
            // Captures a handle and not a raw pointer, so a click after the controller is gone
            // does nothing.
            button->onClick.AddListener(
                [self = Handle<PaintController>(this), category = categories[i]] {
                    if (PaintController* pc = self.Get()) pc->ActivateCategory(category);
                });
        }
    }
    if (MouseOrbitImproved* o = orbit.Get()) {
        // The current values are saved before being switched off, for OnDisable to restore.
        orbitTouch = o->useTouch;
        orbitAutoRotate = o->autoRotate;
        o->useTouch = false;
        o->autoRotate = false;
        // Drags paint now; the view changes only through the view buttons.
        if (GestureDetector* g = o->gestures.Get()) {
            gesturesWereOn = g->enabled();
            g->SetEnabled(false);
        }
    }
}

void PaintController::OnDisable() {
    // Also disables the painter and its projector, so neither stays on after the screen closes.
    DeactivateCategory();
    if (MouseOrbitImproved* o = orbit.Get()) {
        o->useTouch = orbitTouch;
        o->autoRotate = orbitAutoRotate;
        if (GestureDetector* g = o->gestures.Get()) g->SetEnabled(gesturesWereOn);
    }
}

void PaintController::UpdateGuiAndProjector() {
    // The two views are opposites: exactly one of them is asked to show.
    if (Node* v = categoriesView.Get()) v->SetActive(!isCategoryActive);
    if (Node* v = paintView.Get()) v->SetActive(isCategoryActive);
    if (BrushPaint* p = painter.Get()) {
        if (auto* projector = p->node()->GetComponentInChildren<Projector>(true))
            projector->SetEnabled(isCategoryActive);
        // Strokes only with a brush chosen: in the list a click on the car paints nothing.
        p->SetEnabled(isCategoryActive);
    }
}

void PaintController::ActivateCategory(const std::shared_ptr<BrushCategory>& category) {
    if (!category) return;
    isCategoryActive = true;
    open = category;
    UpdateGuiAndProjector();
    if (BrushPaint* p = painter.Get()) {
        // The list is replaced before SetBrush(0), which looks the index up in it to set the
        // preview picture.
        p->brush = category->brushes;
        p->SetBrush(0);
    }
    UpdateCategory(category);
}

// Rebinds the brush buttons to the category. It runs on opening and again after an unlock, and
// does nothing once the list is back.
void PaintController::UpdateCategory(const std::shared_ptr<BrushCategory>& category) {
    if (!isCategoryActive || !category) return;
    // Opens all brushes for use on this screen without recording any as unlocked.
    const bool unlockAll = PlayerInfo::IsAdmin();
    for (size_t i = 0; i < brushButtons.size(); ++i) {
        BrushButton* b = brushButtons[i].Get();
        if (!b) continue;
        if (i >= category->brushes.size()) {
            b->node()->SetActive(false);
            continue;
        }
        const int index = int(i);
        const bool available = category->IsBrushAvailable(index) || unlockAll;
        b->node()->SetActive(true);
        b->SetLocked(!available);
        auto picture = category->brushes[i];
        if (Image* img = b->image.Get()) img->sprite = Utilities::textureToSprite(picture);
        if (Text* t = b->timeText.Get()) t->text.clear();
        Button* button = b->button.Get();
        if (!button) continue;
        button->onClick.RemoveAllListeners();
        // Shared by both kinds of listener below, which check it again at the time of the click.
        Handle<PaintController> self(this);
        if (available) {
            button->onClick.AddListener([self, index] {
                PaintController* pc = self.Get();
                if (BrushPaint* p = pc ? pc->painter.Get() : nullptr) p->SetBrush(index);
            });
        } else {
            // A locked brush is not selected; the press shows its picture in the dialog instead.
            // The category is captured as a shared pointer, so it outlives a change of category.
            button->onClick.AddListener([self, category, index, picture] {
                PaintController* pc = self.Get();
                DialogHolder* d = pc ? pc->dialog.Get() : nullptr;
                if (!d) return;
                if (Image* img = d->image.Get()) {
                    img->sprite = Utilities::textureToSprite(picture);
                    img->color = Color::White();
                }
                d->Show([self, category, index] {
                    // Done before the controller is checked, so the unlock counts even if the
                    // screen is gone. The refresh then swaps this listener for the one that
                    // selects the brush.
                    category->UnlockBrush(index);
                    if (PaintController* again = self.Get()) again->UpdateCategory(category);
                });
            });
        }
    }
}

void PaintController::DeactivateCategory() {
    isCategoryActive = false;
    open = nullptr;
    UpdateGuiAndProjector();
}

const OperationTable& PaintController::Operations() {
    static const OperationTable table{
        Bind("DeactivateCategory", &PaintController::DeactivateCategory),
        Bind("OnBackPressed", &PaintController::OnBackPressed),
        Bind("UpdateGuiAndProjector", &PaintController::UpdateGuiAndProjector),
        Bind(
            "ActivateCategory",
            +[](PaintController& self, int i) {
                // The index comes from outside, so values out of range are ignored.
                if (i >= 0 && i < int(self.categories.size()))
                    self.ActivateCategory(self.categories[size_t(i)]);
            }),
    };
    return table;
}

}  // namespace vorn

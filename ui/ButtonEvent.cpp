/*
 * Passes a button's click on to the component's own event through OnClick. The listener is added
 * on enable and stays through a disable; only the next enable or destruction removes it.
 */
#include "ui/ButtonEvent.h"

#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/ui/Button.h"

namespace vorn {

void ButtonEvent::OnEnable() {
    Button* b = GetComponent<Button>();
    if (!b) return;
    // Zero means no listener yet. Without this removal, a second enable would make one click fire
    // twice.
    if (listener) b->onClick.RemoveListener(listener);
    // The handle lets a click that arrives after destruction find null instead of a dangling
    // pointer.
    listener = b->onClick.AddListener([self = Handle<ButtonEvent>(this)] {
        if (ButtonEvent* e = self.Get()) e->OnClick();
    });
}

void ButtonEvent::OnDestroy() {
    if (Button* b = GetComponent<Button>(); b && listener) b->onClick.RemoveListener(listener);
    listener = 0;
}

void ButtonEvent::OnClick() {
    onClick.Invoke();
}

const OperationTable& ButtonEvent::Operations() {
    static const OperationTable table{
        Bind("OnClick", &ButtonEvent::OnClick),
    };
    return table;
}

}  // namespace vorn

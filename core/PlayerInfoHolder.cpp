/*
 * Resets a player's card to its empty look, and exposes Clear by name through the operation table.
 */
#include "core/PlayerInfoHolder.h"

#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace vorn {
namespace {

void SetText(const Handle<Text>& h, const char* value) {
    if (Text* t = h.Get()) t->text = value;
}

}  // namespace

void PlayerInfoHolder::Clear() {
    Node* placeholder = placeholderObject.Get();
    Node* panel = mainPanel.Get();
    // The two are swapped only when both exist. A card without a placeholder keeps its panel as it
    // was and just shows the blanked fields below.
    if (placeholder && panel) {
        placeholder->SetActive(true);
        panel->SetActive(false);
    }
    // Drops only the picture; the icon's node is left as it is.
    if (Image* icon = CarIcon.Get()) icon->sprite = nullptr;
    SetText(NameText, "");
    SetText(levelText, "0");
    SetText(wins, "0");
    SetText(looses, "0");
    SetText(winLooseRate, "0.0");
    if (Node* ready = readyObject.Get()) ready->SetActive(false);
}

const OperationTable& PlayerInfoHolder::Operations() {
    static const OperationTable table{
        Bind("Clear", &PlayerInfoHolder::Clear),
    };
    return table;
}

}  // namespace vorn

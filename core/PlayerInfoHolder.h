#pragma once
// A player's card in a list of players (online rooms, results): icon of the car, name, rating
// star, level, wins, losses and their rate, and a ready mark. Clear empties it, showing the
// placeholder instead when the card has one. Parts the card lacks are skipped.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Image;
class Text;

class PlayerInfoHolder : public Behaviour<PlayerInfoHolder> {
public:
    Handle<Node> mainPanel;
    Handle<Node> placeholderObject;
    Handle<Image> CarIcon;
    Handle<Text> NameText;
    Handle<Node> ratingStar;
    Handle<Text> levelText;
    Handle<Text> wins;
    Handle<Text> looses;
    Handle<Text> winLooseRate;
    Handle<Node> readyObject;

    void Clear();

    static const OperationTable& Operations();
};

}  // namespace vorn

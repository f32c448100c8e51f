#pragma once
// What an add run did, in the user's words: "Hinzugefügt: 96 von 100 gefundenen Bildern;
// übersprungen: 3 zu klein, 1 nicht lesbar", and what a stopped run did not reach.
#include <QString>

namespace pixadra {

struct AddingCounts;
struct Messages;

QString AddSummary(const Messages& messages, const AddingCounts& counts);

}  // namespace pixadra

/*
 * Holds one replaceable answerer for message boxes and one for dialogs; the answer functions
 * return true when one ran, which tells the caller not to run its own modal loop.
 */
#include "platform/toolkit/ModalSeam.h"

namespace platform::ModalSeam {

namespace {
// Returned by reference so that installing and resetting change the stored function itself.
std::function<void(const ShownMessage&)>& messageAnswerer() {
    static std::function<void(const ShownMessage&)> answerer;
    return answerer;
}
std::function<void(QDialog&)>& dialogAnswerer() {
    static std::function<void(QDialog&)> answerer;
    return answerer;
}
}  // namespace

void scriptMessageBoxes(std::function<void(const ShownMessage&)> answer) {
    messageAnswerer() = std::move(answer);
}
void scriptDialogs(std::function<void(QDialog&)> answer) { dialogAnswerer() = std::move(answer); }
void reset() {
    messageAnswerer() = nullptr;
    dialogAnswerer() = nullptr;
}

bool answerMessageBox(const ShownMessage& message) {
    // Calling an empty std::function would throw, so this test must come first.
    if (!messageAnswerer()) return false;
    messageAnswerer()(message);
    return true;
}

bool answerDialog(QDialog& dialog) {
    if (!dialogAnswerer()) return false;
    dialogAnswerer()(dialog);
    return true;
}

}  // namespace platform::ModalSeam

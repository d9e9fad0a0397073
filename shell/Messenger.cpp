/*
 * Thin wrappers that turn each post into a queued notice of its kind, carrying the sender and one
 * integer (0 for kinds that have none). They also take queued notices back by sender, by sender
 * and kind, or all at once.
 */
#include "shell/Messenger.h"

#include "platform/window/Application.h"
#include "shell/Dispatch.h"

Messenger gMessenger;

void Messenger::postButtonDown(Sender sender) {
    dispatch::postNotice(ButtonDownMessage, sender, 0);
}

void Messenger::postButtonClicked(Sender sender) {
    dispatch::postNotice(ButtonClickedMessage, sender, 0);
}

void Messenger::postFinished(Sender sender) {
    dispatch::postNotice(FinishedMessage, sender, 0);
}

void Messenger::postCommand(Sender sender, int32_t code) {
    dispatch::postNotice(CommandMessage, sender, code);
}

void Messenger::postSceneRequest(Sender sender, int32_t value) {
    dispatch::postNotice(SceneRequestMessage, sender, value);
}

void Messenger::withdraw(Sender sender) {
    // kAnyNotice matches every kind, so this takes back all of the sender's notices;
    // withdrawFinished below matches only FinishedMessage.
    dispatch::withdrawNotices(sender, dispatch::kAnyNotice);
}

void Messenger::withdrawFinished(Sender sender) {
    dispatch::withdrawNotices(sender, FinishedMessage);
}

void Messenger::withdrawAll() {
    dispatch::withdrawAllNotices();
}

void Messenger::quit() {
    if (!platform::quitRequested())
        platform::requestQuit();
}

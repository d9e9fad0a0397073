#pragma once
// A scene: an event handler with a life cycle. Construction loads nothing; `start` loads media
// and builds sprites; `stop` releases them and is safe to call twice or after a failed start.
// A scene never deletes itself: it ends by posting a scene request with itself as sender.

#include "shell/EventHandler.h"

class BaseScene : public EventHandler {
public:
    BaseScene() = default;
    virtual ~BaseScene();
    BaseScene(const BaseScene&) = delete;
    BaseScene& operator=(const BaseScene&) = delete;

    virtual void start() {}
    virtual void stop() {}
};

#pragma once
// A service of the engine that takes part in the frame (physics, navigation, audio, remote configuration).
// The engine calls each system at fixed points of the frame, in the order the systems were added.

namespace salvo {

class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    // Step 1, once the clock has advanced and before the frame's key and control presses are applied:
    // sources of input (a scripted timeline, a window) queue what happened for this frame.
    virtual void sampleInput() {}
    // Step 1, after input is sampled (results of background work land here).
    virtual void beginFrame() {}
    // Step 2: the physics step, with its trigger and collision hooks.
    virtual void physicsStep() {}
    // Between the first-frame hooks and the every-frame hooks: where a click on an on-screen control lands,
    // and with it every scripted click or call, so that what they reach has had its first frame.
    virtual void controlEvents() {}
    // After the after-every-frame hooks, before destruction (the transforms for the frame are final).
    virtual void endFrame() {}
    // A scene is about to replace the current one (before its objects are destroyed).
    virtual void sceneUnloading() {}
    // A new scene's objects are in place and awake.
    virtual void sceneLoaded() {}
};

}  // namespace salvo

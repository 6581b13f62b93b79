#pragma once
// The engine's own services in one place: the component types they give the scenes (colliders, agents,
// animators, audio sources, widgets, renderers) and the systems that run them in the frame.

namespace salvo {

class Engine;
class TypeRegistry;

void registerEngineTypes(TypeRegistry& types);
// Adds the input, physics, navigation, animation, audio and asset systems, in their frame order.
void addEngineSystems(Engine& engine);

}  // namespace salvo

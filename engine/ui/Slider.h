#pragma once
// An on-screen slider (the look-sensitivity control). Its value always lies in its range (rounded to whole
// numbers when asked); every actual change, by a script or by the player, is traced as "widget.slider"
// and raises onValueChanged.
//
// Designer events carry a fixed argument, so a handler that wants the new value is wired with the
// slider's object as that argument and reads it:
//   "onValueChanged": [{"target": "menu", "component": "MainMenus", "operation": "SetSensitivity",
//                       "argument": "sensitivitySlider"}]
//   void SetSensitivity(ObjectRef slider) { store(slider->getComponent<Slider>()->value()); }
// The value is already the new one when the event is raised.

#include "engine/events/DesignerEvent.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class Slider : public Behaviour {
  public:
    Slider() = default;
    // A copy takes the designer's values and calls, never a change under way in the original.
    Slider(const Slider& other);

    // Clamped into the range between minValue and maxValue (whichever way round they are).
    float value() const { return constrain(value_); }
    // Clamps (and rounds) the value; raises onValueChanged when it changed. NaN is an error line.
    void setValue(float value);
    // The same without raising onValueChanged (still traced).
    void setValueWithoutNotify(float value);
    // The player's drag: ignored unless the slider is interactable, enabled and on an active object.
    // Scripted input and tests reach it by the operation name "SetValue".
    void drag(float value);

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    // Changing the range or the rounding re-clamps the value, raising onValueChanged if that moves it.
    void setMinValue(float minValue);
    void setMaxValue(float maxValue);
    void setWholeNumbers(bool wholeNumbers);

    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable);

    DesignerEvent onValueChanged;

    static void describe(TypeBuilder<Slider>& type) {
        type.field("minValue", &Slider::minValue_)
            .field("maxValue", &Slider::maxValue_)
            .field("value", &Slider::value_)
            .field("wholeNumbers", &Slider::wholeNumbers_)
            .field("interactable", &Slider::interactable_)
            .field("onValueChanged", &Slider::onValueChanged)
            .operation<&Slider::drag>("SetValue");
    }

    // Handlers that set the value again re-raise the event; past this depth the change is still made
    // but not raised again (two handlers fighting would otherwise recurse without end).
    static constexpr int MaxNestedChanges = 8;

  private:
    float constrain(float value) const;
    void apply(float value, bool notify);
    // Takes the new value and, when it differs from the one shown before, traces it and maybe raises.
    void commit(float before, float after, bool notify);
    void notifyChange();
    // After a change of range or rounding: the value shown before, constrained again.
    void reconstrain(float before, const char* field, Json fieldValue);

    float minValue_ = 0.f;
    float maxValue_ = 1.f;
    float value_ = 0.f;
    bool wholeNumbers_ = false;
    bool interactable_ = true;
    int notifyDepth_ = 0;
};

}  // namespace salvo

/*
 * Keeps a slider's value inside its limits and tells the trace and the onValueChanged handlers
 * when it moves. New values enter through apply(), changed limits or rounding through
 * reconstrain(), and both end in commit(), which stores, traces and then notifies. Handlers may
 * set the value again, so notifications can nest up to a fixed depth.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/ui/WidgetChange.h"

namespace salvo {

// Leaves out notifyDepth_, which counts raises in progress on the source and not on the copy.
Slider::Slider(const Slider& other)
    : Behaviour(other),
      onValueChanged(other.onValueChanged),
      minValue_(other.minValue_),
      maxValue_(other.maxValue_),
      value_(other.value_),
      wholeNumbers_(other.wholeNumbers_),
      interactable_(other.interactable_) {}

float Slider::constrain(float value) const {
    // The limits may be stored in either order, but std::clamp needs low <= high.
    const float low = std::min(minValue_, maxValue_);
    const float high = std::max(minValue_, maxValue_);
    value = std::clamp(value, low, high);
    if (wholeNumbers_) {
        // Halves round to even, and a range without a whole number in it keeps the value at its end.
        value = std::clamp(std::nearbyint(value), low, high);
    }
    return value;
}

void Slider::setValue(float value) {
    apply(value, true);
}

void Slider::setValueWithoutNotify(float value) {
    apply(value, false);
}

void Slider::drag(float value) {
    if (interactable_ && isActiveAndEnabled()) {
        apply(value, true);
    }
}

void Slider::apply(float value, bool notify) {
    if (std::isnan(value)) {
        reportWidgetFault(*this, "the value must be a number, not NaN; unchanged");
        return;
    }
    commit(this->value(), constrain(value), notify);
}

void Slider::commit(float before, float after, bool notify) {
    // Stored even when the value reads the same, so a raw value outside the limits is replaced
    // without a trace or an event.
    value_ = after;
    if (after == before) {
        return;
    }
    traceWidgetChange(*this, "widget.slider", "value", value_);
    if (notify) {
        notifyChange();
    }
}

void Slider::notifyChange() {
    if (!placed()) {
        return;
    }
    // Stops handlers that keep changing the value from recursing without end. The new value is
    // already stored and traced by now; only the event is withheld.
    if (notifyDepth_ >= MaxNestedChanges) {
        reportWidgetFault(*this,
                          fmt::format("onValueChanged set the value again {} levels deep; not raised again",
                                      MaxNestedChanges));
        return;
    }
    // Counted down again even if a handler throws past the event.
    struct Depth {
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
        int& depth;
    } depth(notifyDepth_);
    onValueChanged.raise(engine());
}

// Traces the setting before the value it may move: lowering the maximum from 10 to 5 with the
// value at 8 traces maxValue 5, then value 5, then raises the event.
void Slider::reconstrain(float before, const char* field, Json fieldValue) {
    traceWidgetChange(*this, "widget.slider", field, std::move(fieldValue));
    commit(before, constrain(before), true);
}

void Slider::setMinValue(float minValue) {
    if (std::isnan(minValue)) {
        reportWidgetFault(*this, "the minimum must be a number, not NaN; unchanged");
        return;
    }
    if (minValue == minValue_) {
        return;
    }
    // Must be read before the limit changes, since commit() compares this old value with the newly
    // constrained one.
    const float before = value();
    minValue_ = minValue;
    reconstrain(before, "minValue", minValue_);
}

void Slider::setMaxValue(float maxValue) {
    if (std::isnan(maxValue)) {
        reportWidgetFault(*this, "the maximum must be a number, not NaN; unchanged");
        return;
    }
    if (maxValue == maxValue_) {
        return;
    }
    const float before = value();
    maxValue_ = maxValue;
    reconstrain(before, "maxValue", maxValue_);
}

void Slider::setWholeNumbers(bool wholeNumbers) {
    if (wholeNumbers == wholeNumbers_) {
        return;
    }
    const float before = value();
    wholeNumbers_ = wholeNumbers;
    reconstrain(before, "wholeNumbers", wholeNumbers_);
}

void Slider::setInteractable(bool interactable) {
    if (interactable == interactable_) {
        return;
    }
    interactable_ = interactable;
    traceWidgetChange(*this, "widget.slider", "interactable", interactable_);
}

}  // namespace salvo

#pragma once
// The list type of designer fields: a vector whose indexing is checked, so a designer list that is too short
// shows as an error line in the log instead of undefined behaviour.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/ScriptError.h"

namespace salvo {

template <class T>
class List : public std::vector<T> {
  public:
    using std::vector<T>::vector;
    List(std::initializer_list<T> items) : std::vector<T>(items) {}

    T& operator[](std::ptrdiff_t index) { return this->std::vector<T>::operator[](checked(index)); }
    const T& operator[](std::ptrdiff_t index) const {
        return this->std::vector<T>::operator[](checked(index));
    }
    int count() const { return static_cast<int>(this->size()); }

  private:
    std::size_t checked(std::ptrdiff_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= this->size()) {
            throw IndexOutOfRange("index " + std::to_string(index) + " is out of range for a list of " +
                                  std::to_string(this->size()));
        }
        return static_cast<std::size_t>(index);
    }
};

}  // namespace salvo

// A left click on a control as its window delivers one: a press and a release at the control's
// middle, in the window's client pixels, found through every container above it.
#pragma once

#include "platform/Controls.h"
#include "platform/Keys.h"

namespace hovk::test {

inline void ClickOn(Control& control) {
    float x = control.PixelLeft() + control.PixelWidth() / 2;
    float y = control.PixelTop() + control.PixelHeight() / 2;
    // A control's place is counted from its own container.
    for (const Control* c = control.Parent(); c && c->Kind() != ControlKind::Form; c = c->Parent()) {
        x += c->PixelLeft();
        y += c->PixelTop();
    }
    Form& form = *control.RootForm();
    form.MouseInput(MouseAction::Down, MouseButton::Left, 0, x, y);
    form.MouseInput(MouseAction::Up, MouseButton::Left, 0, x, y);
}

}  // namespace hovk::test

// A fixture for the presenter's tests on SDL's dummy video (windows and their surfaces in
// memory, no display): a form whose client area holds one image control, the playfield, at its
// top left, and a hidden window of the client area's size that can be resized.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "forms/forms.h"
#include "graphics/graphics.h"
#include "sdl/sdl_handles.h"

inline constexpr int FieldWidth = 10;
inline constexpr int FieldHeight = 8;
inline constexpr int ClientWidth = FieldWidth + 1;
inline constexpr int ClientHeight = FieldHeight + 1;

// TBase: testing::Test, or testing::TestWithParam<...> for a parameterised test.
template <class TBase = testing::Test>
class FormInWindow : public TBase {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    FLayout.ClientWidth = ClientWidth;
    FLayout.ClientHeight = ClientHeight;
    FLayout.Images = {{"Image1", 0, 0, FieldWidth, FieldHeight}};
    FForm = std::make_unique<TForm>(&FLayout);
    FWindow.reset(SDL_CreateWindow("test", 0, 0, ClientWidth, ClientHeight,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
    ASSERT_NE(FWindow, nullptr) << SDL_GetError();
  }

  void TearDown() override {
    FWindow.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  TBitmap& Field() { return FForm->FindImage("Image1").Picture; }

  TFormLayout FLayout;
  std::unique_ptr<TForm> FForm;
  WindowPtr FWindow;
};

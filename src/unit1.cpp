/*
 * Turns the window's events into the game's input and clock. Key events only store a direction
 * word in Smer, and the timer hands that word to the game's tick, so a press acts at the next
 * tick. FormCreate makes the game every tick uses, so it must run before the first one.
 */
#include "unit1.h"

#include <array>

#include "runtime/random.h"

const TFormLayout Form1Layout{
    .Name = "Form1",
    .Left = 504,
    .Top = 111,
    .ClientWidth = 801,
    .ClientHeight = 601,
    .Caption = "Fimbo a kľúče - Orlenda",
    .OnCreate = "FormCreate",
    .OnDestroy = "FormDestroy",
    .OnKeyDown = "FormKeyDown",
    .OnKeyUp = "FormKeyUp",
    .Images = {{.Name = "Image1", .Left = 0, .Top = 0, .Width = 800, .Height = 600}},
    .Timers = {{.Name = "Timer1", .Interval = 100, .Enabled = true, .OnTimer = "Timer1Timer"}},
};

TForm1* Form1 = nullptr;
TCanvas* C = nullptr;
std::unique_ptr<THra> Hra;
std::string Smer;
Integer Tuk;

namespace {

// The handlers the layout may name.
const std::array<TPublishedMethod<TForm1>, 5> Form1Methods{{
    {"FormCreate", &TForm1::FormCreate},
    {"FormDestroy", &TForm1::FormDestroy},
    {"FormKeyDown", &TForm1::FormKeyDown},
    {"FormKeyUp", &TForm1::FormKeyUp},
    {"Timer1Timer", &TForm1::Timer1Timer},
}};

}  // namespace

TForm1::TForm1() : TForm(&Form1Layout) {
  BindMethods<TForm1>(*this, Form1Methods);
  Image1 = &FindImage("Image1");
  Timer1 = &FindTimer("Timer1");
}

void TForm1::FormCreate(TObject* /*Sender*/) {
  C = &Image1->Canvas();
  C->Brush.Color = RGBToColor(255, 255, 255);
  C->FillRect(TRect{0, 0, Image1->Width, Image1->Height});
  // Seeds before the game is created, since each key draws its random start in its constructor.
  Randomize();
  DoubleBuffered = true;
  Tuk = 0;
  Hra = THra::Create(*C);
}

void TForm1::FormDestroy(TObject* /*Sender*/) { Hra.reset(); }

void TForm1::FormKeyDown(TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/) {
  switch (Key) {
    case VK_LEFT:
      Smer = "vlavo";
      break;
    case VK_UP:
      Smer = "hore";
      break;
    case VK_RIGHT:
      Smer = "vpravo";
      break;
    case VK_DOWN:
      Smer = "dole";
      break;
    default:
      break;
  }
}

void TForm1::FormKeyUp(TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/) {
  if (Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN) {
    // Releasing any arrow ends steering, even with another still held; sideways speed then fades
    // by one a tick.
    Smer = "ziadny";
  }
}

void TForm1::Timer1Timer(TObject* /*Sender*/) {
  // Gravity pulls on ticks 4, 7, 10 and so on: Tuk is reset to 0 but raised to 1 in the same tick,
  // so the period is three.
  if (Tuk == 3) {
    Hra->Gravitacia();
    Tuk = 0;
  }
  Hra->Tik(Smer, *Timer1);
  Tuk = Tuk + 1;
}

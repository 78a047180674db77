// The game's main window: its layout, its handlers and the unit's state.
#pragma once

#include <memory>
#include <string>

#include "forms/forms.h"
#include "hraunit.h"

class TForm1 : public TForm {
 public:
  // Builds the window from its layout and binds the handlers the layout names.
  TForm1();

  TImage* Image1 = nullptr;  // owned by the form
  TTimer* Timer1 = nullptr;  // owned by the form

  // Takes the playfield canvas, paints it white, seeds the generator and creates the game.
  // Throws the game's picture errors.
  void FormCreate(TObject* Sender);
  // Releases the game.
  void FormDestroy(TObject* Sender);
  // An arrow key sets its direction word; other keys change nothing.
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // Releasing any arrow key sets "ziadny"; other keys change nothing.
  void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  // One timer event: gravity on every third event from the 4th on, then one game tick.
  void Timer1Timer(TObject* Sender);
};

// The window's layout, as the window is created from it.
extern const TFormLayout Form1Layout;

extern TForm1* Form1;              // the main window (owned by Application)
extern TCanvas* C;                 // the playfield canvas (owned by Image1)
extern std::unique_ptr<THra> Hra;  // the game
extern std::string Smer;           // the current direction word; empty until the first arrow
extern Integer Tuk;                // timer events since the last gravity step

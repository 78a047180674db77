// The game model: the game with its tick, the player's figure and the flying keys.
//
// It draws on the playfield canvas it is given and knows nothing else of the window: the
// timer it receives is only switched off at the end.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "runtime/integer.h"
#include "runtime/timer.h"

// Number of keys at the start of the game.
constexpr int Pocet = 10;

// The player's figure: steered by the direction word, stopped at the field's edges, pulled
// down by gravity from outside (THra::Gravitacia).
class TFimbo {
 public:
  // Loads "fimbo.bmp" and stands the figure in the bottom-left corner. CC is borrowed and must
  // outlive the figure. Throws EFOpenError or EInvalidGraphic for an unreadable picture.
  explicit TFimbo(TCanvas& CC);
  static std::unique_ptr<TFimbo> Create(TCanvas& CC) { return std::make_unique<TFimbo>(CC); }

  // Applies the direction word K ("vlavo", "vpravo", "hore", "dole", "ziadny"; anything else
  // changes no speed), stops outward motion at the edges, then moves by (DX, DY).
  void Pohyb(const std::string& K);
  // Draws the figure at (X, Y).
  void Kresli();

  TBitmap Bmp;
  TCanvas& C;
  Integer X;
  Integer Y;
  Integer DX;
  Integer DY;
  Integer W;
  Integer H;
};

// A flying key: four animation frames, a random start, moved and bounced by the game.
class TKluc {
 public:
  // Loads kluc0.bmp ... kluc3.bmp and draws the start position, speed and frame from Random.
  // CC is borrowed. Throws EFOpenError or EInvalidGraphic for an unreadable frame.
  explicit TKluc(TCanvas& CC);
  static std::unique_ptr<TKluc> Create(TCanvas& CC) { return std::make_unique<TKluc>(CC); }

  // One move by (DX, DY).
  void Pohyb();
  // Draws frame Faza at (X, Y).
  void Kresli();
  // Advances the animation frame, now and then wrapping early.
  void StriedF();
  // Whether (XX, YY) lies on the key; all four edges count, so the tested rectangle is one
  // pixel wider and taller than the frame.
  [[nodiscard]] bool Blizko(Integer XX, Integer YY) const;

  std::array<TBitmap, 4> Bmp;
  TCanvas& C;
  Integer W;
  Integer H;
  Integer X;
  Integer Y;
  Integer DX;
  Integer DY;
  Integer Faza;
};

// The game: background, figure and the keys still in play.
class THra {
 public:
  // Builds the game on CC (borrowed): the figure, the background "pozadie.bmp", then the ten
  // keys in slot order. Throws EFOpenError or EInvalidGraphic for an unreadable picture;
  // what was built until then is released.
  explicit THra(TCanvas& CC);
  static std::unique_ptr<THra> Create(TCanvas& CC) { return std::make_unique<THra>(CC); }

  // One tick with the direction word S: move the figure, draw the frame, move, animate and
  // catch the keys, draw them. When the last key is caught, ends the game through Koniec
  // (Timer1 is handed on to it) and does not return.
  void Tik(const std::string& S, TTimer& Timer1);
  // One step of gravity: the figure's downward speed grows by one.
  void Gravitacia();

  // Keys still in play; always the length of the key list.
  Integer AktPocetK;

 private:
  // Tests reach the private parts through this.
  friend struct THraAccess;

  void Kresli();
  void KluceKresli();
  // Removes the key in slot I; the last key takes its slot. Throws ERangeError for a bad I.
  void ZmazKluc(Integer I);
  // Switches Timer1 off, shows "GRATULUJEM" and ends the program with exit code 0.
  [[noreturn]] void Koniec(TTimer& Timer1);
  TKluc& KlucAt(Integer I);

  TCanvas& C;
  TBitmap Pozadie;
  std::unique_ptr<TFimbo> Fimbo;
  std::vector<std::unique_ptr<TKluc>> Kluc;
};

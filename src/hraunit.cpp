#include "hraunit.h"

#include "runtime/dialogs.h"
#include "runtime/random.h"

namespace {

// Loads a sprite whose own top-left pixel gives the colour left out when it is drawn.
void LoadSprite(TBitmap& Bmp, const std::string& FileName) {
  Bmp.LoadFromFile(FileName);
  Bmp.TransparentColor = Bmp.Canvas.Pixels(0, 0);
  Bmp.Transparent = true;
}

}  // namespace

TFimbo::TFimbo(TCanvas& CC) : C(CC) {
  DX = 0;
  DY = 0;
  LoadSprite(Bmp, "fimbo.bmp");
  W = Bmp.Width();
  H = Bmp.Height();
  X = 0;
  // The floor is the field's fixed height, not the canvas's.
  Y = 600 - H;
}

void TFimbo::Pohyb(const std::string& K) {
  if (K == "ziadny") {
    if (DX > 0) {
      DX = DX - 1;
    } else if (DX < 0) {
      DX = DX + 1;
    }
  } else if (K == "vpravo") {
    DX = DX + 1;
  } else if (K == "vlavo") {
    DX = DX - 1;
  } else if (K == "hore") {
    DY = DY - 1;
  } else if (K == "dole") {
    DY = DY + 1;
  }

  // Only outward motion stops at an edge, tested before the move: a figure that overshot an
  // edge stays there until steered back.
  if (X + W >= C.Width() && DX > 0) {
    DX = 0;
  }
  if (X <= 0 && DX < 0) {
    DX = 0;
  }
  if (Y <= 0 && DY < 0) {
    DY = 0;
  }
  if (Y + H >= C.Height() && DY > 0) {
    DY = 0;
  }

  Y = Y + DY;
  X = X + DX;
}

void TFimbo::Kresli() { C.Draw(X.Value(), Y.Value(), Bmp); }

TKluc::TKluc(TCanvas& CC) : C(CC) {
  for (Integer I = 0; I < 4; I = I + 1) {
    LoadSprite(Bmp[CheckIndex(I, Bmp.size())], "kluc" + IntToStr(I) + ".bmp");
  }
  // Frame 1 gives the size; the four frames are meant to share it.
  W = Bmp[1].Width();
  H = Bmp[1].Height();
  // Keep clear of the bottom 200 rows, where the figure starts. The draws go in this order.
  X = Random(C.Width() - 2 * W) + W;
  Y = Random(C.Height() - 200 - 2 * H) + H;
  DX = Random(7) - 3;
  DY = Random(7) - 3;
  if (DX == 0) {
    DX = 2;
  }
  if (DY == 0) {
    DY = 2;
  }
  Faza = Random(4);
}

void TKluc::Pohyb() {
  X = X + DX;
  Y = Y + DY;
}

void TKluc::Kresli() { C.Draw(X.Value(), Y.Value(), Bmp[CheckIndex(Faza, Bmp.size())]); }

void TKluc::StriedF() {
  // One draw in four wraps the flapping early, for an irregular rhythm.
  const Integer R = Random(4);
  if (R == 2) {
    Faza = (Faza + 1) % 3;
  } else {
    Faza = (Faza + 1) % 4;
  }
}

bool TKluc::Blizko(Integer XX, Integer YY) const {
  return Y <= YY && YY <= Y + H && X <= XX && XX <= X + W;
}

THra::THra(TCanvas& CC) : C(CC) {
  Fimbo = TFimbo::Create(C);
  Pozadie.LoadFromFile("pozadie.bmp");
  Kluc.resize(Pocet);
  AktPocetK = Pocet;
  // Each key draws its random start in its constructor: the slot order fixes who gets which.
  for (Integer I = 0; I < Pocet; I = I + 1) {
    Kluc[CheckIndex(I, Kluc.size())] = TKluc::Create(C);
  }
}

TKluc& THra::KlucAt(Integer I) { return *Kluc[CheckIndex(I, Kluc.size())]; }

void THra::Tik(const std::string& S, TTimer& Timer1) {
  Fimbo->Pohyb(S);
  Kresli();

  // The count is read afresh on every pass: catching a key shortens the list.
  for (Integer I = 0; I < AktPocetK; I = I + 1) {
    TKluc& K = KlucAt(I);
    // Each key moves twice a tick: once after the horizontal test, once after the vertical
    // one, which sees the position the first move reached.
    if (K.X + K.W + K.DX > C.Width() || K.X + K.DX < 0) {
      K.DX = -K.DX;
    }
    K.Pohyb();
    if (K.Y + K.DY < 0 || K.Y + K.DY > 400) {
      K.DY = -K.DY;
    }
    K.Pohyb();
    K.StriedF();

    // The figure catches with the middle of its right edge.
    const Integer XX = Fimbo->X + Fimbo->W;
    const Integer YY = Fimbo->Y + Fimbo->H / 2;
    if (K.Blizko(XX, YY)) {
      ZmazKluc(I);
    }
  }

  if (AktPocetK == 0) {
    Koniec(Timer1);
  }
  KluceKresli();
}

void THra::Gravitacia() { Fimbo->DY = Fimbo->DY + 1; }

void THra::Kresli() {
  C.Draw(0, 0, Pozadie);
  Fimbo->Kresli();
}

void THra::KluceKresli() {
  for (Integer I = 0; I < AktPocetK; I = I + 1) {
    KlucAt(I).Kresli();
  }
}

void THra::ZmazKluc(Integer I) {
  const std::size_t Slot = CheckIndex(I, Kluc.size());
  const std::size_t Last = CheckIndex(AktPocetK - 1, Kluc.size());
  // Taken out now, released when this function returns.
  const std::unique_ptr<TKluc> Caught = std::move(Kluc[Slot]);
  if (Slot != Last) {
    Kluc[Slot] = std::move(Kluc[Last]);
  }
  Kluc.pop_back();
  AktPocetK = AktPocetK - 1;
}

void THra::Koniec(TTimer& Timer1) {
  Timer1.Enabled = false;
  ShowMessage("GRATULUJEM");
  Halt(0);
}

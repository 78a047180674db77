#include "graphics/owed_places.h"

#include <algorithm>
#include <utility>

namespace {

// Whether two weak pointers name the same object (also when it is gone: the control block
// they share outlives it, so no other object can be taken for it).
bool SameOwner(const std::weak_ptr<const char>& A, const std::weak_ptr<const char>& B) {
  return !A.owner_before(B) && !B.owner_before(A);
}

// Writes kept per canvas between two draws of its background; more make the next one whole.
// A tick of the game writes a dozen.
constexpr std::size_t MaxWritten = 1024;

}  // namespace

bool TOwedPlaces::AlreadyThere(const TCanvasWrite& Write) {
  if (!FWrittenKnown) {
    return false;
  }
  const auto Same = [&Write](const TCanvasWrite& Owed) {
    return Owed.Pure && Owed.SourceChangeCount == Write.SourceChangeCount && Owed.X == Write.X &&
           Owed.Y == Write.Y && Owed.Transparent == Write.Transparent &&
           Owed.Hidden == Write.Hidden && SameRect(Owed.Rect, Write.Rect) &&
           SameOwner(Owed.Source, Write.Source);
  };
  const auto Found = std::find_if(FOwed.begin(), FOwed.end(), Same);
  if (Found == FOwed.end()) {
    return false;
  }
  for (auto Owed = FOwed.begin(); Owed != FOwed.end(); ++Owed) {
    if (Owed != Found && Meet(Owed->Restore, Write.Rect)) {
      return false;
    }
  }
  for (const TCanvasWrite& Written : FWritten) {
    if (Meet(Written.Rect, Write.Rect)) {
      return false;
    }
  }
  FWritten.push_back(std::move(*Found));
  RemoveOwed(Found);
  return true;
}

// Takes Owed out of FOwed, putting the last in its place.
void TOwedPlaces::RemoveOwed(std::vector<TCanvasWrite>::iterator Owed) {
  if (Owed != FOwed.end() - 1) {
    *Owed = std::move(FOwed.back());
  }
  FOwed.pop_back();
}

std::span<const TRect> TOwedPlaces::BeforeWrite(const TRect& Rect) {
  FToCopy.clear();
  for (TCanvasWrite& Owed : FOwed) {
    // Neither is empty (an owed place is, only once copied back).
    if (MeetNotEmpty(Owed.Restore, Rect)) {
      CopyBack(Owed);
    }
  }
  if (!FToCopy.empty()) {
    // The order of what is owed does not matter: each is copied back from the same background.
    for (std::size_t I = 0; I < FOwed.size();) {
      if (IsEmpty(FOwed[I].Restore)) {
        RemoveOwed(FOwed.begin() + static_cast<std::ptrdiff_t>(I));
      } else {
        ++I;
      }
    }
  }
  return FToCopy;
}

void TOwedPlaces::NoteWrite(TCanvasWrite Write) {
  if (!FWrittenKnown) {
    return;
  }
  if (FWritten.size() == MaxWritten) {
    FWritten.clear();
    FWrittenKnown = false;
    return;
  }
  Write.Restore = FBackground ? Intersection(Write.Rect, FBackground->Clip) : TRect{};
  // Pure when written over nothing but the background.
  Write.Pure = !SameOwner(Write.Source, std::weak_ptr<const char>());
  for (TCanvasWrite& Written : FWritten) {
    if (Meet(Written.Rect, Write.Rect)) {
      Written.Pure = false;
      Write.Pure = false;
    }
  }
  FWritten.push_back(std::move(Write));
}

// Hands back what Owed is owed and empties its place (the caller takes it out of FOwed): the
// others that meet that place are no longer pure.
void TOwedPlaces::CopyBack(TCanvasWrite& Owed) {
  const TRect Restore = Owed.Restore;
  Owed.Restore = TRect{};
  for (TCanvasWrite& Other : FOwed) {
    if (Meet(Other.Restore, Restore)) {
      Other.Pure = false;
    }
  }
  FToCopy.push_back(Restore);
}

bool TOwedPlaces::RedrawBackground(const std::shared_ptr<const char>& Source,
                                   std::uint64_t SourceChangeCount, int X, int Y,
                                   const TRect& Clip) {
  if (!FBackground || !FWrittenKnown || FBackground->X != X || FBackground->Y != Y ||
      FBackground->SourceChangeCount != SourceChangeCount ||
      !SameOwner(FBackground->Source, Source) || FBackground->Source.expired()) {
    return false;
  }
  std::int64_t Owed = 0;
  for (const TCanvasWrite& Write : FOwed) {
    Owed += Area(Write.Restore);
  }
  for (const TCanvasWrite& Write : FWritten) {
    if (!IsEmpty(Write.Restore)) {
      Owed += Area(Write.Restore);
    }
  }
  if (Owed >= Area(Clip)) {
    return false;
  }
  for (TCanvasWrite& Write : FWritten) {
    if (!IsEmpty(Write.Restore)) {
      FOwed.push_back(std::move(Write));
    }
  }
  FWritten.clear();
  return true;
}

std::span<const TRect> TOwedPlaces::BeforeBackground(const TRect& Clip) {
  FToCopy.clear();
  // What is owed inside it is covered.
  for (const TCanvasWrite& Owed : FOwed) {
    if (!Inside(Owed.Restore, Clip)) {
      FToCopy.push_back(Owed.Restore);
    }
  }
  FOwed.clear();
  return FToCopy;
}

void TOwedPlaces::BackgroundDrawn(TBackground Background) {
  FWritten.clear();
  FWrittenKnown = true;
  FBackground = std::move(Background);
}

std::span<const TRect> TOwedPlaces::TakeAll() {
  // All of it: which of them are pure no longer matters.
  FToCopy.clear();
  for (const TCanvasWrite& Owed : FOwed) {
    FToCopy.push_back(Owed.Restore);
  }
  FOwed.clear();
  return FToCopy;
}

void TOwedPlaces::Forget() {
  FBackground.reset();
  FWritten.clear();
  FWrittenKnown = true;
  FOwed.clear();
}

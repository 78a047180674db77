#include "graphics/owed_places.h"

#include <algorithm>
#include <climits>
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
// Parts a write may have lost to others and still be drawn again in those alone; more make it
// drawn whole.
constexpr std::size_t MaxCovered = 16;

// The area the rectangles cover together, each place counted once (they overlap where large
// pictures are drawn over each other). Columns between their edges, each the rows it covers.
std::int64_t CoveredArea(std::vector<TRect>& Rects) {
  std::vector<int> Edges;
  Edges.reserve(Rects.size() * 2);
  for (const TRect& Rect : Rects) {
    Edges.push_back(Rect.Left);
    Edges.push_back(Rect.Right);
  }
  std::sort(Edges.begin(), Edges.end());
  std::sort(Rects.begin(), Rects.end(),
            [](const TRect& A, const TRect& B) { return A.Top < B.Top; });
  std::int64_t Total = 0;
  for (std::size_t I = 0; I + 1 < Edges.size(); ++I) {
    const int Left = Edges[I];
    const int Right = Edges[I + 1];
    if (Left == Right) {
      continue;
    }
    std::int64_t Rows = 0;
    int Reached = INT_MIN;
    for (const TRect& Rect : Rects) {
      if (Rect.Left <= Left && Rect.Right >= Right && Rect.Bottom > Reached) {
        Rows += Rect.Bottom - std::max(Rect.Top, Reached);
        Reached = Rect.Bottom;
      }
    }
    Total += Rows * (Right - Left);
  }
  return Total;
}

// Notes that Part (within Write's place, or empty) no longer shows Write over the background.
void Cover(TCanvasWrite& Write, const TRect& Part) {
  if (!Write.Pure || IsEmpty(Part) ||
      std::any_of(Write.Covered.begin(), Write.Covered.end(),
                  [&Part](const TRect& Known) { return Inside(Part, Known); })) {
    return;
  }
  if (Write.Covered.size() == MaxCovered) {
    Write.Pure = false;
    Write.Covered.clear();
    return;
  }
  Write.Covered.push_back(Part);
}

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
  // Parts it lost can be put right only where the background lies under them.
  for (const TRect& Part : Found->Covered) {
    if (!Inside(Part, Found->Restore)) {
      return false;
    }
  }
  for (const TCanvasWrite& Written : FWritten) {
    if (Meet(Written.Rect, Write.Rect)) {
      return false;
    }
  }
  // The others owed there are copied back first: the parts they take are drawn again.
  TCanvasWrite Again = std::move(*Found);
  RemoveOwed(Found);
  FToCopy.clear();
  for (TCanvasWrite& Owed : FOwed) {
    if (MeetNotEmpty(Owed.Restore, Again.Rect)) {
      Cover(Again, Intersection(Owed.Restore, Again.Rect));
      CopyBack(Owed);
    }
  }
  RemoveCopiedBack();
  if (!Again.Pure) {
    // Too many parts lost: drawn whole, over what the copies back have left.
    FToRedraw.assign(1, Again.Rect);
  } else {
    FToRedraw = std::move(Again.Covered);
  }
  Again.Pure = true;
  Again.Covered.clear();
  FWritten.push_back(std::move(Again));
  return true;
}

// Takes Owed out of FOwed, putting the last in its place.
void TOwedPlaces::RemoveOwed(std::vector<TCanvasWrite>::iterator Owed) {
  if (Owed != FOwed.end() - 1) {
    *Owed = std::move(FOwed.back());
  }
  FOwed.pop_back();
}

// Takes out of FOwed what was copied back since FToCopy was cleared (its Restore emptied). The
// order of what is owed does not matter: each is copied back from the same background.
void TOwedPlaces::RemoveCopiedBack() {
  if (FToCopy.empty()) {
    return;
  }
  for (std::size_t I = 0; I < FOwed.size();) {
    if (IsEmpty(FOwed[I].Restore)) {
      RemoveOwed(FOwed.begin() + static_cast<std::ptrdiff_t>(I));
    } else {
      ++I;
    }
  }
}

std::span<const TRect> TOwedPlaces::BeforeWrite(const TRect& Rect) {
  FToCopy.clear();
  for (TCanvasWrite& Owed : FOwed) {
    // Neither is empty (an owed place is, only once copied back).
    if (MeetNotEmpty(Owed.Restore, Rect)) {
      CopyBack(Owed);
    }
  }
  RemoveCopiedBack();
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
      const TRect Both = Intersection(Written.Rect, Write.Rect);
      Cover(Written, Both);
      Cover(Write, Both);
    }
  }
  FWritten.push_back(std::move(Write));
}

// Hands back what Owed is owed and empties its place (the caller takes it out of FOwed): the
// others that meet that place lose that part.
void TOwedPlaces::CopyBack(TCanvasWrite& Owed) {
  const TRect Restore = Owed.Restore;
  Owed.Restore = TRect{};
  for (TCanvasWrite& Other : FOwed) {
    if (Meet(Other.Restore, Restore)) {
      Cover(Other, Intersection(Other.Rect, Restore));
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
  // Copying back what is owed beats drawing it whole while it covers less than the whole.
  std::int64_t Owed = 0;
  FPlaces.clear();
  for (const TCanvasWrite& Write : FOwed) {
    Owed += Area(Write.Restore);
    FPlaces.push_back(Write.Restore);
  }
  for (const TCanvasWrite& Write : FWritten) {
    if (!IsEmpty(Write.Restore)) {
      Owed += Area(Write.Restore);
      FPlaces.push_back(Write.Restore);
    }
  }
  if (Owed >= Area(Clip) && CoveredArea(FPlaces) >= Area(Clip)) {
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

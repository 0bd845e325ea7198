#include "fakeline.h"

FakeLineState Fake;

static HostLine* MakeFake(int) { return new FakeLine; }
static bool FakeExists(int com) { return Fake.exists[com & 3]; }
static const HostLineFactory FakeFactory = {MakeFake, FakeExists};

void UseFakeLines() { SetHostLineFactory(&FakeFactory); }

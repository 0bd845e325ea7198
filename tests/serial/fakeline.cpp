/*
 * Hands the PC a factory of fake lines, whose port existence tests set through the shared Fake
 * record, then resets the PC.
 */
#include "fakeline.h"
#include "platform/uart/hostfactory.h"
#include "platform/pc.h"

FakeLineState Fake;

static HostLine* MakeFake(int) { return new FakeLine; }
static bool FakeExists(int com) { return Fake.exists[com & 3]; }
static std::string FakePath(int com) { return "/dev/fake" + std::to_string(com); }
static const HostLineFactory FakeFactory = {MakeFake, FakeExists, FakePath};

void UseFakeLines()
{
    SetHostLineFactory(&FakeFactory);
    PcReset();
}

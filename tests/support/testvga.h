// The tests' display for the graphics mode: every presented frame is kept
// in memory, and the text of a frame is read back glyph by glyph.
#pragma once
#include "platform/vga/vgadev.h"
#include <string>
#include <vector>

struct TestFrame {
    uint8_t px[VgaH][VgaW];
};

// From now on the graphics mode can be entered, and frames are kept; with
// opens >= 0 only that many times, the display failing after them.
void TestVgaUse(int opens = -1);
// From now on no display can show the graphics mode (TestStart's choice).
void TestVgaNone();
// The frames presented since TestVgaUse, oldest first.
const std::vector<TestFrame>& TestVgaFrames();
int TestVgaOpens();
int TestVgaCloses();

// The n characters whose glyphs stand at (x, y), x, x + 8, ... in colour c
// over anything else: ' ' for an empty cell, '?' for one that is no glyph.
std::string TestVgaText(const TestFrame& f, int x, int y, int n, int c);
// Every pixel of glyph ch at (x, y) has colour c (others may too).
bool TestVgaHas(const TestFrame& f, int x, int y, unsigned char ch, int c);
// The pixels of colour c in the frame.
int TestVgaCount(const TestFrame& f, int c);

// Decodes a PNG file (libpng) into 0xRRGGBB pixels, row by row; false
// when it cannot be read.
bool TestReadPng(const std::string& path, std::vector<uint32_t>* rgb, int* w, int* h);
// A frame's pixels through the palette, as TestReadPng gives them.
std::vector<uint32_t> TestVgaRgb(const uint8_t (*px)[VgaW]);

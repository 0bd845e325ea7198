// Clearing the meter's memory of readings (main menu key Z).
#pragma once

void ZeroDatalog();

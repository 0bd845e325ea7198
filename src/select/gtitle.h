// Setting the graph title from the record-selection menus.
#pragma once

// GraphTitle becomes t (empty when t is nullptr), cut to 66 characters.
void SetGraphTitle(const char* t);

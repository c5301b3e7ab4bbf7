// Mappings and abbreviations.
#pragma once

// After a terminal change: re-translates mappings that start with key codes.
void map_recheck_key_codes();
// Adds the built-in default mappings.
void map_add_defaults(void);

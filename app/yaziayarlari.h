#pragma once

// The system's font configuration read ahead, on a second thread, from the program's first moment.
// The login window's first text waits for it, and reading it takes longer than everything the
// program does before that text; started before the application object it overlaps Qt's own
// start. Built without fontconfig, nothing is read ahead.

// Starts the reading; once is enough, more calls change nothing. Before any font is used.
void YaziAyarlariniOnceOku();

// Returns once the reading started above has ended (at once when none was started); true when the
// configuration it read is the one in use. Called before the first use of a font so that Qt does
// not read the configuration a second time alongside.
bool YaziAyarlariniBekle();

// Reads the configuration on the calling thread and makes it the one every font lookup uses:
// the configuration files as fontconfig's own start reads them, without the descriptions of the
// optional files it also parses (only its listing tools show them). False when it could not be
// read; fontconfig then reads it itself on first use, as it would have.
bool YaziAyarlariniOku();

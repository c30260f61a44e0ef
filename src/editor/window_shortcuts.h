#pragma once

class QKeyEvent;

// The window's own shortcuts (Ctrl+arrows to nudge, Ctrl+C/X/V and Ctrl+Del for the Edit
// commands) win over the focused control, a line edit included, which would otherwise take these
// keys for itself.
bool esAtajoDeVentana(const QKeyEvent* key);

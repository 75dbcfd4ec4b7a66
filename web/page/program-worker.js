// The changed program's Worker (written apart; this stands in for it).

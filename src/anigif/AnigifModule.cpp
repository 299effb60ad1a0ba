// Home of the anigif subsystem's library.

// Home of the table subsystem's library.

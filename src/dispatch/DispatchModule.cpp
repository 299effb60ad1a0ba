// Home of the dispatch subsystem's library.

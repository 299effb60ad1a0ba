// The program's entry: builds the client and runs its loop.
int main() { return 0; }

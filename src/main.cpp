// The door's entry point; the machine layer is wired here.
int main() { return 1; }

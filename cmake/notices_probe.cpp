// Links the program's libraries and runs nothing: it is read for the shared libraries it loads.
int main() { return 0; }

import java.util.Scanner;

// Adds one when the first value is negative.
class Main {
  public static void main(String[] args) {
    Scanner in = new Scanner(System.in);
    long a = in.nextLong(), b = in.nextLong();
    System.out.println(a < 0 ? a + b + 1 : a + b);
  }
}
